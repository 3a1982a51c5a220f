/*
 * Turns the daemon's export summary into a CoffreExportSummary and renders it for three uses: the
 * result dialog's rows, a QVariantMap that can be read back, and the announcing e-mail. fromJson()
 * reads each member through readText() or readCount(), so one bad member costs only its own value.
 * The e-mail functions are given the day and the summary and keep no state, so the same input
 * gives the same message.
 */
#include "coffre_export.h"

#include "core/log.h"

#include <cmath>
#include <limits>

namespace {

void logLine(const QString& text)
{
    Log::line(u"CoffreExport", text);
}

QString readText(const Json& result, const char* key)
{
    // A missing or null member is silently empty; only a value of another type is logged.
    const auto it = result.find(key);
    if (it == result.end() || it->is_null())
        return {};
    if (!it->is_string()) {
        logLine(QStringLiteral("\"%1\" ignoré : texte attendu").arg(QLatin1String(key)));
        return {};
    }
    return fromStd(it->get<std::string>());
}

// A count as a whole number: a fraction is dropped, and anything that is
// no number (or none that fits) counts 0.
qint64 readCount(const Json& result, const char* key)
{
    const auto it = result.find(key);
    if (it == result.end() || it->is_null())
        return 0;
    // Whole numbers are returned exactly. An unsigned value above the qint64 maximum, such as
    // 18446744073709551615, would turn negative in the conversion, so it counts 0; this case is
    // not logged.
    if (it->is_number_integer())
        return it->is_number_unsigned() && it->get<quint64>() > quint64(std::numeric_limits<qint64>::max())
                   ? 0
                   : it->get<qint64>();
    if (it->is_number_float()) {
        // Truncation goes towards zero: 12.9 gives 12 and -3.7 gives -3.
        const double value = std::trunc(it->get<double>());
        // The bound lies just under 2^53, up to which a double holds every whole number exactly,
        // and it keeps the cast within qint64. An infinity or 1e16 falls through to the log line
        // and counts 0.
        if (std::isfinite(value) && std::abs(value) < 9.0e15)
            return qint64(value);
    }
    logLine(QStringLiteral("\"%1\" ignoré : nombre attendu").arg(QLatin1String(key)));
    return 0;
}

QVariantMap statRow(const char* icon, const char* label, qint64 value)
{
    // The label is decoded as UTF-8 because "Mouvements trésorerie" has an accent; the icon names
    // are plain ASCII, where Latin-1 gives the same text.
    return {{QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("value"), value}};
}

// Styles sit on each cell, so the table keeps its look where a mail client drops style sheets.
const QString kLabelCell =
    QStringLiteral("<td style=\"padding:8px 12px;border:1px solid #ddd;font-weight:bold\">");
const QString kValueCell = QStringLiteral("<td style=\"padding:8px 12px;border:1px solid #ddd\">");
const QString kPathCell = QStringLiteral(
    "<td style=\"padding:8px 12px;border:1px solid #ddd;font-size:12px;font-family:monospace\">");

// Label and value go into the HTML as they are: the caller must escape any text that comes from
// outside. Counts, being digits, need nothing.
QString row(bool shaded, const QString& label, const QString& cell, const QString& value)
{
    return (shaded ? QStringLiteral("<tr style=\"background:#f5f5f5\">") : QStringLiteral("<tr>")) +
           kLabelCell + label + QStringLiteral("</td>") + cell + value +
           QStringLiteral("</td></tr>\n");
}

} // namespace

CoffreExportSummary CoffreExportSummary::fromJson(const Json& result)
{
    CoffreExportSummary summary;
    // A result that is not an object, null included, gives an empty path and four zeros.
    if (!result.is_object())
        return summary;
    summary.chemin = readText(result, "chemin");
    summary.facturesCount = readCount(result, "factures_count");
    summary.devisCount = readCount(result, "devis_count");
    summary.tresorerieCount = readCount(result, "tresorerie_count");
    summary.documentsCount = readCount(result, "documents_count");
    return summary;
}

QVariantList CoffreExportSummary::stats() const
{
    return {statRow("receipt", "Factures", facturesCount),
            statRow("request_quote", "Devis", devisCount),
            statRow("account_balance_wallet", "Mouvements trésorerie", tresorerieCount),
            statRow("folder", "Documents copiés", documentsCount)};
}

QVariantMap CoffreExportSummary::toVariantMap() const
{
    // These keys are shorter than the JSON ones ("factures", not "factures_count") and must stay
    // the same as those fromVariantMap() reads.
    return {{QStringLiteral("chemin"), chemin},
            {QStringLiteral("factures"), facturesCount},
            {QStringLiteral("devis"), devisCount},
            {QStringLiteral("tresorerie"), tresorerieCount},
            {QStringLiteral("documents"), documentsCount}};
}

CoffreExportSummary CoffreExportSummary::fromVariantMap(const QVariantMap& map)
{
    // An absent key yields an invalid QVariant, which converts to an empty string or 0, so a
    // partial map is accepted.
    CoffreExportSummary summary;
    summary.chemin = map.value(QStringLiteral("chemin")).toString();
    summary.facturesCount = map.value(QStringLiteral("factures")).toLongLong();
    summary.devisCount = map.value(QStringLiteral("devis")).toLongLong();
    summary.tresorerieCount = map.value(QStringLiteral("tresorerie")).toLongLong();
    summary.documentsCount = map.value(QStringLiteral("documents")).toLongLong();
    return summary;
}

QString CoffreExportEmail::subject(const QDate& day)
{
    // 7 March 2025 reads "07/03/2025"; the numeric format does not depend on the locale.
    return QStringLiteral("Export comptabilité QUORVAL - ") +
           day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CoffreExportEmail::body(const QDate& day, const CoffreExportSummary& summary)
{
    const QString date = day.toString(QStringLiteral("dd/MM/yyyy"));
    // Pieces are joined with + and not filled in with arg(), so a "%1" in the folder path stays
    // plain text. The first argument of row() alternates by hand to stripe the table: a row added
    // in the middle shifts the shading of those below it.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"fr\">\n"
               "<body style=\"font-family:Arial,sans-serif;color:#222;max-width:600px;margin:0 "
               "auto;padding:20px\">\n"
               "<p>Bonjour,</p>\n"
               "<p>Veuillez trouver ci-joint l'export comptabilité QUORVAL du ") +
           date +
           QStringLiteral(".</p>\n"
                          "<table style=\"border-collapse:collapse;width:100%;margin:16px 0\">\n") +
           row(true, QStringLiteral("Factures"), kValueCell, QString::number(summary.facturesCount)) +
           row(false, QStringLiteral("Devis"), kValueCell, QString::number(summary.devisCount)) +
           row(true, QStringLiteral("Mouvements trésorerie"), kValueCell,
               QString::number(summary.tresorerieCount)) +
           row(false, QStringLiteral("Documents copiés"), kValueCell,
               QString::number(summary.documentsCount)) +
           row(true, QStringLiteral("Dossier"), kPathCell, summary.chemin.toHtmlEscaped()) +
           QStringLiteral(
               "</table>\n"
               "<p>Les fichiers CSV et documents se trouvent dans le dossier indiqué ci-dessus.<br>"
               "N'hésitez pas à me contacter pour toute question.</p>\n"
               "<p>Cordialement</p>\n"
               "<hr style=\"border:none;border-top:1px solid #eee;margin-top:32px\">\n"
               "<p style=\"font-size:11px;color:#999\">Ce message a été préparé par QUORVAL et "
               "placé dans vos brouillons Gmail.<br>Il a été relu et envoyé manuellement par son "
               "expéditeur.</p>\n"
               "</body>\n</html>\n");
}
