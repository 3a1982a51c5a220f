/*
 * Turns a CSV file held by the sandbox into contacts on a "crm.import" request. The handler finds
 * the file by its path and hands its bytes to importCsv(), which decodes the text, picks the
 * separator and finds the header before it touches a contact. The rows then go one by one through
 * a duplicate check and into CrmRecords by its own "crm.create", so that defaults and refusals are
 * those of a single creation. A problem in one row becomes a message and the next row is still
 * read; a text that is not UTF-8, or has no header, imports nothing.
 */
#include "crm_import.h"

#include "crm_records.h"
#include "sandbox_records.h"
#include "support/daemon_peer.h"

#include "core/services/csv_table.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>

#include <optional>

namespace {

// The key under which e-mails and names are compared: case and outer spaces do not count, accents
// do, so "ZOÉ " equals "zoé" but not "zoe".
QString fold(const QString& text)
{
    return text.trimmed().toCaseFolded();
}

// The file's columns, by the names the CRM's export and spreadsheets use.
struct Columns {
    // Positions within a row; importCsv() reads a negative one as an empty cell.
    qsizetype firstName, lastName, company, email, phone, status, tags, notes, followup;
};

// A further spelling of a column goes into its list. The lists of first name, last name, company
// and e-mail also serve to find the header row.
const QStringList kFirstName{QStringLiteral("Prénom"), QStringLiteral("Prenom"),
                             QStringLiteral("first_name"), QStringLiteral("First Name")};
const QStringList kLastName{QStringLiteral("Nom"), QStringLiteral("last_name"),
                            QStringLiteral("Last Name")};
const QStringList kCompany{QStringLiteral("Entreprise"), QStringLiteral("Société"),
                           QStringLiteral("company")};
const QStringList kEmail{QStringLiteral("Email"), QStringLiteral("E-mail"), QStringLiteral("Courriel"),
                         QStringLiteral("email")};
const QStringList kPhone{QStringLiteral("Téléphone"), QStringLiteral("Telephone"),
                         QStringLiteral("phone")};
const QStringList kStatus{QStringLiteral("Statut"), QStringLiteral("status")};
const QStringList kTags{QStringLiteral("Tags"), QStringLiteral("Étiquettes")};
const QStringList kNotes{QStringLiteral("Notes"), QStringLiteral("notes")};
const QStringList kFollowup{QStringLiteral("Prochain suivi"), QStringLiteral("next_followup")};

// A follow-up as the CRM's export writes it (dd/MM/yyyy, or without the
// leading zeros), at local midnight; nullopt when it is no such date.
std::optional<qint64> followupOf(const QString& text)
{
    // "05/03/2026" fits this first format, "5/3/2026" only the second; the day comes first in
    // both, so either is 5 March.
    QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        return std::nullopt;
    // The zone looked up once: a conversion in local time reads the zone
    // files each time, thousands of rows over.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    // startOfDay() gives the first moment that exists on that day, which is later than 00:00 where
    // a clock change skips midnight.
    return day.startOfDay(zone).toSecsSinceEpoch();
}

// The statuses of the CRM's table (CrmStatus).
const QStringList kStatuses{QStringLiteral("prospect"), QStringLiteral("client"),
                            QStringLiteral("partenaire"), QStringLiteral("inactif")};

} // namespace

CrmImport::CrmImport(CrmRecords& contacts, const SandboxRecords& sandbox)
    : m_contacts(contacts), m_sandbox(sandbox)
{
}

void CrmImport::install(DaemonPeer& peer)
{
    // The handler captures this object, which must therefore live as long as the peer may call it,
    // like the records it refers to.
    peer.setHandler(QStringLiteral("crm.import"), [this](const Json& request) -> std::optional<Json> {
        const Json params = request.value("params", Json::object());
        const QString name =
            params.is_object() ? JsonUtil::textOr(params, "filename") : QString();
        const SandboxRecords::File* file = nullptr;
        // The search does not stop at a match: of several files with the same path, the last one
        // is read.
        for (const SandboxRecords::File& f : m_sandbox.files()) {
            if (f.path == name)
                file = &f;
        }
        if (!file)
            return DaemonPeer::errorReply(request,
                                          QStringLiteral("Fichier introuvable dans le sandbox : %1").arg(name));
        const QString lower = name.toLower();
        // Only the name decides, in lower case, so "Clients.XLSX" is refused before its bytes are
        // looked at.
        if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls"))) {
            Json reply{{"id", request.value("id", Json())}};
            reply["error"] = Json{{"message", "Les fichiers Excel ne sont pas lus par ce daemon : "
                                              "enregistrez la feuille en CSV."}};
            return reply;
        }
        return DaemonPeer::okReply(request, importCsv(file->bytes));
    });
}

Json CrmImport::importCsv(const QByteArray& bytes)
{
    Json errors = Json::array();
    int imported = 0;
    int skipped = 0;
    // Captures by reference: the counts, the messages and the CRM's total are those at the moment
    // of the return, so each exit can use it.
    const auto done = [&] {
        return Json{{"imported", imported},
                    {"skipped", skipped},
                    {"total_in_crm", m_contacts.contacts().size()},
                    {"errors", errors}};
    };

    QStringDecoder decode(QStringDecoder::Utf8);
    // The conversion takes place as the result becomes a QString; hasError() tells nothing before
    // that.
    const QString text = decode(bytes);
    if (decode.hasError()) {
        errors.push_back("Le fichier n'est pas un texte UTF-8 : rien n'a été importé.");
        return done();
    }
    // The separator of the first line that has one: a preamble may come first.
    QChar separator = u',';
    // Looks at the first 4096 characters only. A title line without any separator is passed over;
    // if no line has one, the comma stays.
    for (const QStringView line : QStringView(text).left(4096).split(u'\n')) {
        if (line.contains(u';') || line.contains(u',') || line.contains(u'\t')) {
            separator = CsvTable::detectSeparator(line.toString());
            break;
        }
    }
    const CsvTable::Table table = CsvTable::read(text, 100000, separator);
    const qsizetype header = CsvTable::headerRow(table.rows, kFirstName + kLastName + kCompany + kEmail, 10);
    if (header < 0) {
        errors.push_back("Aucune ligne d'en-tête (Prénom, Nom, Entreprise, Email) : rien n'a été importé.");
        return done();
    }
    const QStringList& head = table.rows.at(header);
    const Columns col{CsvTable::column(head, kFirstName), CsvTable::column(head, kLastName),
                      CsvTable::column(head, kCompany),   CsvTable::column(head, kEmail),
                      CsvTable::column(head, kPhone),     CsvTable::column(head, kStatus),
                      CsvTable::column(head, kTags),      CsvTable::column(head, kNotes),
                      CsvTable::column(head, kFollowup)};

    // The contacts already there, by e-mail and by name.
    QSet<QString> emails;
    // Both sets are filled once, so that a row is checked by lookup and not by going through all
    // contacts again.
    QSet<QString> names;
    for (const Json& c : m_contacts.contacts()) {
        const QString email = fold(JsonUtil::textOr(c, "email"));
        if (!email.isEmpty())
            emails.insert(email);
        const QString name = fold(JsonUtil::textOr(c, "first_name") + u' ' + JsonUtil::textOr(c, "last_name"));
        if (!name.isEmpty())
            names.insert(name);
    }

    for (qsizetype r = header + 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows.at(r);
        const auto cell = [&row](qsizetype c) { return c >= 0 && c < row.size() ? row.at(c).trimmed() : QString(); };
        if (std::all_of(row.begin(), row.end(), [](const QString& c) { return c.trimmed().isEmpty(); }))
            continue;
        const QString first = cell(col.firstName), last = cell(col.lastName),
                      company = cell(col.company), email = cell(col.email).toLower();
        // Counted from 1 over the table's rows, header and preamble included: the row at index 3
        // is "Ligne 4".
        const QString line = QString::number(r + 1);
        // Reached by a row that has something in another column, such as a phone number; a wholly
        // blank row was dropped above without a message.
        if (first.isEmpty() && last.isEmpty() && company.isEmpty() && email.isEmpty()) {
            errors.push_back(toStd(QStringLiteral("Ligne %1 : ni nom, ni entreprise, ni e-mail").arg(line)));
            continue;
        }
        const QString name = fold(first + u' ' + last);
        // The name is compared only if the row has one: rows with just a company are matched by
        // their e-mail alone.
        if ((!email.isEmpty() && emails.contains(fold(email))) ||
            ((!first.isEmpty() || !last.isEmpty()) && names.contains(name))) {
            ++skipped;
            continue;
        }
        // "crm.create" refuses a contact without a name or company, hence the e-mail put in as
        // company below.
        Json params = Json::object();
        params["first_name"] = toStd(first);
        params["last_name"] = toStd(last);
        // A contact without a name keeps its e-mail as its company.
        params["company"] = toStd(company.isEmpty() && first.isEmpty() && last.isEmpty() ? email : company);
        params["email"] = toStd(email);
        params["phone"] = toStd(cell(col.phone));
        params["notes"] = toStd(cell(col.notes));
        QString status = cell(col.status).toLower();
        // An unknown status is reported but the row is still imported, so the number of messages
        // is not the number of rows refused.
        if (!status.isEmpty() && !kStatuses.contains(status)) {
            errors.push_back(toStd(QStringLiteral("Ligne %1 : statut « %2 » inconnu, « prospect » retenu")
                                       .arg(line, status)));
            status.clear();
        }
        params["status"] = toStd(status.isEmpty() ? QStringLiteral("prospect") : status);
        Json tags = Json::array();
        // Tags are split at ";" whatever the file's separator; "a; ;b" gives "a" and "b".
        for (const QString& t : cell(col.tags).split(u';', Qt::SkipEmptyParts)) {
            if (!t.trimmed().isEmpty())
                tags.push_back(toStd(t.trimmed()));
        }
        params["tags"] = tags;
        if (const QString when = cell(col.followup); !when.isEmpty()) {
            if (const auto due = followupOf(when))
                params["next_followup_unix"] = *due;
            else
                errors.push_back(toStd(QStringLiteral("Ligne %1 : date de suivi « %2 » illisible, ignorée")
                                           .arg(line, when)));
        }
        // A refused row counts neither as imported nor as skipped; only its message shows it.
        const StoreOutcome outcome = m_contacts.handle(QStringLiteral("crm.create"), params);
        if (outcome.error) {
            errors.push_back(toStd(QStringLiteral("Ligne %1 : %2").arg(line, *outcome.error)));
            continue;
        }
        ++imported;
        // Adds the new contact to the sets, so that a second row for it further down the same file
        // is skipped too.
        if (!email.isEmpty())
            emails.insert(fold(email));
        if (!name.isEmpty())
            names.insert(name);
    }
    // The rows read up to the limit have been imported all the same.
    if (table.truncated)
        errors.push_back("Plus de 100000 lignes : la suite du fichier n'a pas été lue.");
    return done();
}
