/*
 * Composes the subject and the HTML body of the message that goes with a document. The body is
 * assembled from fixed markup, with the article, the detail lines and the signature supplied by
 * the helpers below. The document's type decides the article and whether a due date or a validity
 * is shown; the profile decides the amount's label and the signature.
 */
#include "devis_email.h"

#include "core/services/formats.h"
#include "core/services/pdf_service.h"

namespace {

QString escaped(const QString& value)
{
    return value.toHtmlEscaped();
}

QString signatureOf(const ProfileData& profile)
{
    if (!profile.companyName().isEmpty())
        return profile.companyName();
    if (!profile.userName().isEmpty())
        return profile.userName();
    return QStringLiteral("L'équipe");
}

// Any type other than "facture" and "avoir" counts as a quote, and detailsOf draws the same line.
QString articleOf(const QString& typeDoc)
{
    if (typeDoc == QLatin1String("facture"))
        return QStringLiteral("la facture");
    if (typeDoc == QLatin1String("avoir"))
        return QStringLiteral("l'avoir");
    return QStringLiteral("le devis");
}

QString detailsOf(const DevisDocument& document, const ProfileData& profile)
{
    QString details;
    if (!document.objet().isEmpty())
        details += QStringLiteral("<b>Objet&nbsp;:</b> ") + escaped(document.objet()) +
                   QStringLiteral("<br>\n");
    // The amount comes from PdfService, so that the message and the PDF agree; only the label
    // beside it is chosen here.
    const QString amount = Formats::moneyFr(PdfService::amountDue(document, profile));
    if (profile.tvaFranchise())
        details += QStringLiteral("<b>Montant HT&nbsp;:</b> ") + amount +
                   QStringLiteral(" (TVA non applicable, art. 293B CGI)<br>\n");
    else
        details += QStringLiteral("<b>Montant TTC&nbsp;:</b> ") + amount + QStringLiteral("<br>\n");
    const QString& type = document.typeDoc();
    // An invoice without a due date gets no line at all: the next branch excludes it explicitly,
    // so it does not fall through to the validity. A credit note gets neither line.
    if (type == QLatin1String("facture") && document.echeanceUnix())
        details += QStringLiteral("<b>Échéance&nbsp;:</b> ") +
                   Formats::dateOfUnix(*document.echeanceUnix()) + QStringLiteral("<br>\n");
    else if (type != QLatin1String("facture") && type != QLatin1String("avoir"))
        details +=
            QStringLiteral("<b>Validité&nbsp;:</b> %1 jours<br>\n").arg(document.validiteJours());
    return details;
}

} // namespace

QString DevisEmail::subject(const DevisDocument& document)
{
    // Plain text, hence no HTML escaping here: an "&" in the object would otherwise show as
    // "&amp;".
    QString text = document.typeLabel() + QStringLiteral(" n° ") + document.numero();
    if (!document.objet().isEmpty())
        text += QStringLiteral(" - ") + document.objet();
    // Pairs before single characters, so that a CRLF becomes one blank and not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString DevisEmail::_buildEmailBody(const DevisDocument& document, const ProfileData& profile)
{
    // Joined with + and not filled in through arg, so a "%1" inside a value is never taken for a
    // placeholder.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<body style=\"font-family:Arial,sans-serif;color:#333;"
               "max-width:600px;margin:0 auto;line-height:1.6\">\n<p>Bonjour,</p>\n"
               "<p>Veuillez trouver en pièce jointe ") +
           articleOf(document.typeDoc()) + QStringLiteral("\n   <b>") + document.typeLabel() +
           QStringLiteral("&nbsp;n°&nbsp;") + escaped(document.numero()) +
           QStringLiteral("</b>\n   du ") + Formats::dateOfUnix(document.dateUnix()) +
           QStringLiteral(".</p>\n<p>") + detailsOf(document, profile) +
           QStringLiteral("</p>\n<p>N'hésitez pas à nous contacter pour toute question.</p>\n"
                          "<p>Cordialement,<br><b>") +
           escaped(signatureOf(profile)) +
           QStringLiteral(
               "</b></p>\n<hr style=\"border:none;border-top:1px solid #eee;margin-top:24px\">\n"
               "<p style=\"color:#aaa;font-size:11px\">Document généré par QUORVAL&nbsp;—\n"
               "   brouillon créé automatiquement, envoyé manuellement.</p>\n</body>\n</html>");
}
