/*
 * Checks the subject and HTML body that DevisEmail builds from a document and a profile, with no
 * form, daemon or mailbox involved. document() completes a short JSON text with a fixed date and
 * one priced line, profile() supplies the sender, and body() sets the expected parts into the full
 * message. The main test compares that message character by character, while the signature and
 * escaping tests look for fragments in it. The helpers depend on each other's constants: the date
 * in body() is kDate and the amount in kTtc is that of the line in document().
 */
#include "core/services/devis_email.h"
#include "support/json_compare.h"
#include "support/test_main.h"

#include <QDateTime>

// The e-mail that carries a document's PDF: its subject and its HTML body,
// with every inserted value escaped and the amount the PDF asks for.
namespace {

// 2026-03-14 10:00 in Paris.
const qint64 kDate = QDateTime(QDate(2026, 3, 14), QTime(10, 0)).toSecsSinceEpoch();
// Thirty days after kDate, shown as 13/04/2026. Both are at ten in local time, well away from
// midnight, where a shift of an hour could change the day.
const qint64 kDue = QDateTime(QDate(2026, 4, 13), QTime(10, 0)).toSecsSinceEpoch();

// Builds a document from JSON written with apostrophes. The date and lines are set here and
// overwrite any in the text, so a row gives only what it is about.
DevisDocument document(const char* json)
{
    Json object = quotedJson(json);
    object["date_unix"] = kDate;
    // A row writes 'due' where it wants a due date, which spares it the seconds. Without the
    // member, value() returns null, nothing is replaced and the document has no due date.
    if (object.value("echeance_unix", Json()) == Json("due"))
        object["echeance_unix"] = kDue;
    // One line of 1 000 € at 20 %.
    object["lignes"] = quotedJson("[{'designation':'Pose','quantite':2,'prix_unitaire_ht':500,"
                                  "'taux_tva':20}]");
    return DevisDocument::fromJson(object);
}

// Takes the company first, whereas ProfileData takes the user first: keep the swap. The exemption
// is its tenth argument, and the others keep their empty values.
ProfileData profile(const QString& company, const QString& user, bool franchise = false)
{
    return ProfileData(user, company, {}, {}, {}, {}, {}, {}, {}, franchise, {}, {}, {}, {}, {},
                       {});
}

// The body around its variable parts, as it is sent.
QString body(const QString& article, const QString& title, const QString& details,
             const QString& signature)
{
    // Written out in full, so that any change to the markup shows up as a failure. `details`
    // brings its own line ends, each part closing with a <br> and a newline.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html>\n<body style=\"font-family:Arial,sans-serif;color:#333;"
               "max-width:600px;margin:0 auto;line-height:1.6\">\n<p>Bonjour,</p>\n<p>Veuillez "
               "trouver en pièce jointe ") +
           article + QStringLiteral("\n   <b>") + title +
           QStringLiteral("</b>\n   du 14/03/2026.</p>\n<p>") + details +
           QStringLiteral("</p>\n<p>N'hésitez pas à nous contacter pour toute question.</p>\n"
                          "<p>Cordialement,<br><b>") +
           signature +
           QStringLiteral("</b></p>\n<hr style=\"border:none;border-top:1px solid "
                          "#eee;margin-top:24px\">\n<p style=\"color:#aaa;font-size:11px\">"
                          "Document généré par QUORVAL&nbsp;—\n   brouillon créé "
                          "automatiquement, envoyé manuellement.</p>\n</body>\n</html>");
}

// 2 × 500 = 1000 without VAT, plus 20 % = 1200. A narrow no-break space groups the thousands and a
// no-break space precedes the euro sign, so an ordinary blank here would not match.
const QString kTtc = QStringLiteral("<b>Montant TTC&nbsp;:</b> 1\u202F200,00\u00A0€<br>\n");

} // namespace

class TestDevisEmail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The details vary with the type of document: a quote gives its validity, an invoice its due
    // date if it has one. The object's line appears only when there is an object.
    void theBodyNamesTheDocumentAndWhatIsDue_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("franchise");
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");

        QTest::newRow("a quote: its validity")
            << QByteArray("{'numero':'DEV-2026-004','objet':'Cuisine','validite_jours':45}")
            << false << "le devis"
            << "Devis&nbsp;n°&nbsp;DEV-2026-004"
            << "<b>Objet&nbsp;:</b> Cuisine<br>\n" + kTtc + "<b>Validité&nbsp;:</b> 45 jours<br>\n";
        QTest::newRow("an invoice with a due date")
            << QByteArray("{'type_doc':'facture','numero':'FAC-2026-010','echeance_unix':'due'}")
            << false << "la facture"
            << "Facture&nbsp;n°&nbsp;FAC-2026-010"
            << kTtc + "<b>Échéance&nbsp;:</b> 13/04/2026<br>\n";
        QTest::newRow("an invoice without a due date: the amount only")
            << QByteArray("{'type_doc':'facture','numero':'FAC-2026-011','objet':'Toiture'}")
            << false << "la facture"
            << "Facture&nbsp;n°&nbsp;FAC-2026-011"
            << "<b>Objet&nbsp;:</b> Toiture<br>\n" + kTtc;
        // A due date is given on purpose: a credit note must leave it out, so only the amount
        // remains.
        QTest::newRow("a credit note: neither date nor validity")
            << QByteArray("{'type_doc':'avoir','numero':'AV-2026-001','echeance_unix':'due'}")
            << false << "l'avoir"
            << "Avoir&nbsp;n°&nbsp;AV-2026-001" << kTtc;
        // The same line of 1000, with no 20 % added; both the label and the legal mention change
        // with it.
        QTest::newRow("VAT exemption: the amount without VAT, as the PDF")
            << QByteArray("{'type_doc':'facture','numero':'FAC-2026-012'}") << true << "la facture"
            << "Facture&nbsp;n°&nbsp;FAC-2026-012"
            << QStringLiteral("<b>Montant HT&nbsp;:</b> 1\u202F000,00\u00A0€ (TVA non applicable, "
                              "art. 293B CGI)<br>\n");
    }

    void theBodyNamesTheDocumentAndWhatIsDue()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, franchise);
        QFETCH(QString, article);
        QFETCH(QString, title);
        QFETCH(QString, details);
        const QString sent = DevisEmail::_buildEmailBody(
            document(json.constData()),
            profile(QStringLiteral("Atelier Durand"), QStringLiteral("Julien"), franchise));
        QCOMPARE(sent, body(article, title, details, QStringLiteral("Atelier Durand")));
    }

    // Tries the company, then the user, then a fixed text. An empty string counts as missing, so a
    // blank company does not leave an empty signature.
    void theSignatureFallsBackToTheUserThenTheTeam_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("signature");
        QTest::newRow("company") << "Atelier Durand"
                                 << "Julien"
                                 << "Atelier Durand";
        QTest::newRow("user") << ""
                              << "Julien Durand"
                              << "Julien Durand";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "L'équipe";
    }

    void theSignatureFallsBackToTheUserThenTheTeam()
    {
        QFETCH(QString, company);
        QFETCH(QString, user);
        QFETCH(QString, signature);
        const QString sent =
            DevisEmail::_buildEmailBody(document("{'numero':'D1'}"), profile(company, user));
        QVERIFY2(sent.contains("<p>Cordialement,<br><b>" + signature + "</b></p>"),
                 qPrintable(sent));
    }

    // Uses fromJson() directly, because only fragments are checked and neither date nor lines
    // matter. The number, the object and the company each carry characters that HTML would
    // interpret.
    void insertedValuesCannotChangeTheMessage()
    {
        Json fields = Json::object();
        fields["numero"] = "D<1>";
        fields["objet"] = "<img src=x onerror=alert(1)> & \"co\"";
        const QString sent = DevisEmail::_buildEmailBody(
            DevisDocument::fromJson(fields), profile(QStringLiteral("Dupont & Fils <SARL>"), {}));
        // The words of the object stay readable, "onerror" included; only the characters <, >, &
        // and the double quotes are replaced, which leaves plain text and no tag.
        QVERIFY(sent.contains(
            "<b>Objet&nbsp;:</b> &lt;img src=x onerror=alert(1)&gt; &amp; &quot;co&quot;<br>"));
        QVERIFY(sent.contains("Devis&nbsp;n°&nbsp;D&lt;1&gt;</b>"));
        QVERIFY(sent.contains("<b>Dupont &amp; Fils &lt;SARL&gt;</b>"));
        QVERIFY(!sent.contains("<img"));
    }

    void theSubjectIsOneLine_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("subject");
        QTest::newRow("with an object")
            << QByteArray("{'numero':'N','objet':'Cuisine'}") << "Devis n° N - Cuisine";
        QTest::newRow("without") << QByteArray("{'numero':'N'}") << "Devis n° N";
        QTest::newRow("an invoice")
            << QByteArray("{'type_doc':'facture','numero':'F-1'}") << "Facture n° F-1";
        // The doubled backslashes reach the JSON parser as escapes, so the object really contains
        // CR LF and LF. The pair CR LF gives one blank, not two, and "Bcc:" stays inside the
        // subject instead of beginning a line.
        QTest::newRow("line breaks become blanks")
            << QByteArray("{'numero':'N','objet':'Cuisine\\r\\net salle de bains\\nBcc: x'}")
            << "Devis n° N - Cuisine et salle de bains Bcc: x";
    }

    void theSubjectIsOneLine()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, subject);
        QCOMPARE(DevisEmail::subject(document(json.constData())), subject);
    }
};

QUORVAL_TEST_MAIN(TestDevisEmail)
#include "test_devis_email.moc"
