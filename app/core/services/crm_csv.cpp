/*
 * Converts contacts to CSV text, and the text of a connections export to import candidates. On the
 * way out, cells are flattened to one line and CsvWriter quotes those that need it. On the way in,
 * the text is read with one separator after another until a row holding a known name column turns
 * up. The other columns are then located by name in that row, and the rows after it become
 * candidates.
 */
#include "crm_csv.h"

#include "core/services/csv_table.h"
#include "core/services/csv_writer.h"
#include "core/services/formats.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A cell on one line whatever its line ends.
QString oneLine(QString value)
{
    // The pair goes first, so that a CRLF gives one space; replaced singly, its two characters
    // would give two.
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(u'\r', u' ');
    value.replace(u'\n', u' ');
    return value;
}

CsvWriter::Field cell(const QString& value)
{
    return CsvWriter::bare(oneLine(value));
}

// The order inside each list is a priority: CsvTable::column takes the first listed name that the
// header has, wherever it stands. Entries are compared trimmed and in lower case.
const QStringList kFirstName{u"first name"_s, u"prénom"_s, u"firstname"_s, u"given name"_s};
const QStringList kLastName{u"last name"_s, u"nom"_s, u"lastname"_s, u"surname"_s,
                            u"family name"_s};
const QStringList kEmail{u"email address"_s, u"email"_s, u"e-mail"_s, u"courriel"_s,
                         u"mail"_s};
const QStringList kCompany{u"company"_s, u"entreprise"_s, u"organization"_s,
                           u"organisation"_s, u"employer"_s};
const QStringList kPosition{u"position"_s, u"job title"_s, u"poste"_s, u"titre"_s,
                            u"title"_s, u"role"_s};

// How many lines of preamble may stand before the header.
constexpr qsizetype kHeaderWithin = 10;

} // namespace

QString CrmCsv::toCsv(const QList<CrmContact>& contacts)
{
    CsvWriter csv(u',');
    csv.addBareRow({u"Prénom"_s, u"Nom"_s, u"Entreprise"_s, u"Email"_s, u"Téléphone"_s,
                    u"Statut"_s, u"Tags"_s, u"Notes"_s, u"Prochain suivi"_s});
    for (const CrmContact& c : contacts) {
        // Any follow-up set is a date, the epoch's too (dateOfUnix shows 0
        // as a dash); an unset one an empty cell.
        const auto followup = c.nextFollowupUnix();
        const QString due =
            followup ? Formats::date(QDateTime::fromSecsSinceEpoch(*followup)) : QString();
        csv.addRow({cell(c.firstName()), cell(c.lastName()), cell(c.company()), cell(c.email()),
                    cell(c.phone()), cell(c.status()), cell(c.tags().join(u';')),
                    cell(c.notes()), CsvWriter::bare(due)});
    }
    return csv.text();
}

QList<ImportCandidate> CrmCsv::parseLinkedinCsv(const QString& input)
{
    QString text = input;
    // A byte-order mark is not white space, so trimming would leave it on the first cell and that
    // column's name would not match.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList nameColumns = kFirstName + kLastName;
    const qsizetype all = std::numeric_limits<qsizetype>::max();
    // The separator of the first line may be the preamble's: the one that
    // shows a header wins, the detected one tried first.
    QList<QChar> separators{CsvTable::detectSeparator(text)};
    for (const QChar s : {u',', u';', u'\t'}) {
        if (!separators.contains(s))
            separators << s;
    }
    CsvTable::Table table;
    qsizetype header = -1;
    // With a wrong separator, a header such as "First Name,Last Name" stays one cell and matches
    // nothing, so the next one is tried.
    for (const QChar separator : separators) {
        table = CsvTable::read(text, all, separator);
        header = CsvTable::headerRow(table.rows, nameColumns, kHeaderWithin);
        if (header >= 0)
            break;
    }
    if (header < 0)
        return {};

    const QStringList& names = table.rows[header];
    const qsizetype first = CsvTable::column(names, kFirstName);
    const qsizetype last = CsvTable::column(names, kLastName);
    const qsizetype email = CsvTable::column(names, kEmail);
    const qsizetype company = CsvTable::column(names, kCompany);
    const qsizetype position = CsvTable::column(names, kPosition);

    QList<ImportCandidate> candidates;
    for (qsizetype r = header + 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        // A column the header lacks (-1) and a row too short to reach it both give an empty text.
        const auto at = [&row](qsizetype i) {
            return i >= 0 && i < row.size() ? row[i].trimmed() : QString();
        };
        ImportCandidate c;
        c.firstName = at(first);
        c.lastName = at(last);
        c.company = at(company);
        c.email = at(email).toLower();
        // The position does not count here: a row holding only a job title is dropped.
        if (c.firstName.isEmpty() && c.lastName.isEmpty() && c.company.isEmpty() &&
            c.email.isEmpty())
            continue;
        const QString job = at(position);
        if (!job.isEmpty())
            c.notes = u"Poste : "_s + job;
        candidates << c;
    }
    return candidates;
}
