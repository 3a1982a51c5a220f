/*
 * Keeps documents in two halves: a JSON record in memory and the bytes in a file of the storage
 * folder, joined by the record's "chemin". The constructor settles the clock and the folder, then
 * seeds sample PDFs. install() routes seven method names to handle(), which does the list, the
 * opening, the analysis and the delete itself and hands add, update and export to their own
 * methods. The export also draws on the source callbacks for business documents and ledger
 * entries. The analysis works on the bytes it is sent and leaves the store alone.
 */
#include "coffre_records.h"

#include "core/log.h"
#include "sample_files.h"
#include "support/daemon_peer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDay = 86400;

bool isText(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_string();
}

// Absent values and values of another type give the fallback, so callers can read loose JSON
// without checking it first.
double number(const Json& v, const char* key, double fallback = 0)
{
    const auto it = v.find(key);
    return it != v.end() && it->is_number() ? it->get<double>() : fallback;
}

// The text counterpart of number(): an absent or non-text value reads as empty.
std::string text(const Json& v, const char* key)
{
    const auto it = v.find(key);
    return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One CSV field as spreadsheets read it: quoted when it holds the separator,
// a quote or a line break.
QString csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) &&
        !value.contains(QLatin1Char('\n')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added: Tube 12" becomes "Tube 12""".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool writeCsv(const QString& path, const QStringList& header, const QList<QStringList>& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The header is joined without csvField(), so column names must not hold a semicolon, a quote
    // or a line break.
    QStringList lines{header.join(QLatin1Char(';'))};
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& f : row)
            fields << csvField(f);
        lines << fields.join(QLatin1Char(';'));
    }
    // The leading three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding and show accents correctly. The last line ends with a line break too.
    file.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    return true;
}

// Uses the machine's local time zone, so a moment close to midnight can fall on another day
// elsewhere.
QString dayText(qint64 unix)
{
    return QDateTime::fromSecsSinceEpoch(unix).toString(QStringLiteral("dd/MM/yyyy"));
}

// Two decimals with a point and no grouping, whatever the system's locale: 1234.5 gives "1234.50".
QString amountText(double x)
{
    return QString::number(x, 'f', 2);
}

// Sums the lines with discount and tax applied. For example 2 units at 100 with a 10 % discount
// and 20 % tax give 2 × 100 × 0.9 × 1.2 = 216. A missing discount or tax counts as 0 %, while a
// missing quantity or price makes the line worth 0. The sum is not rounded here; amountText() does
// that.
double totalTtc(const Json& document)
{
    double total = 0;
    const auto lignes = document.find("lignes");
    if (lignes == document.end() || !lignes->is_array())
        return 0;
    for (const Json& l : *lignes)
        total += number(l, "quantite") * number(l, "prix_unitaire_ht") *
                 (1 - number(l, "remise_pct") / 100) * (1 + number(l, "taux_tva") / 100);
    return total;
}

// A French or plain amount ("1 234,56", "89.90") as a number.
std::optional<double> readAmount(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    // A comma marks the French form, where points can only group thousands: "1.234,56" becomes
    // "1234.56". Without a comma the point is kept as the decimal sign, as in "89.90".
    if (text.contains(QLatin1Char(','))) {
        text.remove(QLatin1Char('.'));
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

// The text strings shown by a PDF's uncompressed page content, in order.
QStringList pdfStrings(const QByteArray& pdf)
{
    // Matches a string in parentheses followed by the Tj operator. A backslash takes the next
    // character with it, so an escaped parenthesis does not end the string.
    static const QRegularExpression shown(QStringLiteral(R"(\(((?:\\.|[^\\)])*)\)\s*Tj)"));
    QStringList out;
    // Latin-1 maps each byte to one character, so binary parts of the file pass through without
    // decoding errors.
    const QString content = QString::fromLatin1(pdf);
    for (auto it = shown.globalMatch(content); it.hasNext();) {
        QString s = it.next().captured(1);
        // Turns the escaped parentheses and backslashes back into plain characters; other escapes
        // stay as written.
        s.replace(QLatin1String("\\("), QLatin1String("("));
        s.replace(QLatin1String("\\)"), QLatin1String(")"));
        s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        s = s.trimmed();
        if (!s.isEmpty())
            out << s;
        // Bounds the work on large files. Blank strings are not kept, so they do not count towards
        // the 500.
        if (out.size() >= 500)
            break;
    }
    return out;
}

// The bytes of a base64 text parameter; none when absent or not base64.
std::optional<QByteArray> base64Param(const Json& params, const char* key)
{
    const std::optional<std::string> data = textParam(params, key);
    if (!data)
        return std::nullopt;
    // By default Qt skips characters that are not base64; this option makes them an error, so
    // damaged input is refused instead of decoded to other bytes. An empty text is valid and
    // decodes to no bytes.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*data),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

CoffreRecords::CoffreRecords(Sources sources, std::function<qint64()> now, const QString& storage)
    : m_sources(std::move(sources)), m_now(std::move(now))
{
    // Needed before the samples below, whose dates are counted back from m_now().
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    // Without a given folder the files live in a temporary one, which is removed together with
    // this object. A given folder is created if needed and stays. Either way m_storage must be set
    // before the first sample is written.
    if (storage.isEmpty()) {
        m_ownStorage = std::make_unique<QTemporaryDir>();
        m_storage = m_ownStorage->path();
    } else {
        m_storage = storage;
        QDir().mkpath(m_storage);
    }

    // clang-format off
    addSample("Facture Point P - plaques BA13", "facture_fournisseur", 41, {"fournisseur", "chantier-garnier"},
              "Plaques BA13, enduit", {"Point P", "Facture n° FA-88213", "Date : %1", "Plaques BA13 x 24", "Total TTC : 312,40 €"});
    // In each sample the number is its age in days, and %1 in a page line becomes the matching
    // date. The samples thus keep the same age whenever the daemon starts.
    addSample("Ticket carburant utilitaire", "note_frais", 27, {"déplacement"}, "",
              {"Station Total Mornant", "Ticket du %1", "Gazole 52,3 L", "Total TTC : 96,90 €"});
    addSample("Bail de l'atelier", "contrat", 400, {"atelier", "loyer"}, "Bail commercial 3-6-9, loyer 850 € par mois",
              {"Bail commercial", "Signé le %1", "Loyer mensuel : 850,00 €"});
    addSample("Contrat d'entretien Hôtel du Parc", "contrat", 70, {"client-hotel-du-parc", "entretien"},
              "Entretien annuel des chaudières", {"Hôtel du Parc", "Contrat d'entretien du %1", "Montant annuel : 1 960,00 €"});
    addSample("Attestation assurance décennale 2026", "justificatif", 15, {"assurance", "Q1-2026"}, "",
              {"MAAF Pro", "Attestation d'assurance du %1", "Responsabilité civile décennale"});
    addSample("Facture disques et forets", "facture_fournisseur", 4, {"fournisseur", "matériel"}, "",
              {"Würth France", "Facture du %1", "Disques diamant, forets SDS", "Total TTC : 128,50 €"});
    addSample("Repas chantier Lefèvre", "note_frais", 52, {"client-lefevre"}, "Déjeuner avec l'apprenti",
              {"Restaurant Le Relais", "Reçu du %1", "Total TTC : 34,80 €"});
    addSample("Facture carrelage et colle", "facture_fournisseur", 65, {"fournisseur", "Facture-2025"}, "Salle de bain M. Dupont",
              {"Carrelages du Lyonnais", "Facture du %1", "Total TTC : 214,80 €"});
    addSample("Avis URSSAF trimestriel", "justificatif", 14, {"charges"}, "Échéance trimestrielle",
              {"URSSAF Rhône-Alpes", "Avis du %1", "Montant dû : 389,00 €"});
    addSample("Devis signé SCI Les Tilleuls", "contrat", 30, {"client-sci-les-tilleuls"}, "",
              {"SCI Les Tilleuls", "Bon pour accord le %1", "Total TTC : 3 620,00 €"});
    addSample("Kbis de l'entreprise", "autre", 200, {}, "Extrait de moins de trois mois", {"Extrait Kbis", "Délivré le %1"});
    addSample("Garantie perforateur sans fil", "justificatif", 100, {"matériel", "garantie"}, "Garantie 3 ans",
              {"Bosch Professional", "Certificat de garantie du %1"});
    // clang-format on
}

// Releasing m_ownStorage deletes the temporary folder and the files in it; a folder passed by the
// caller is left in place.
CoffreRecords::~CoffreRecords() = default;

// Builds one PDF from the page lines, stores it and adds its record. The twelve samples take cf_1
// to cf_12, so the first document added later is cf_13.
void CoffreRecords::addSample(const char* nom, const char* categorie, int daysAgo,
                              const QStringList& tags, const char* notes,
                              const QStringList& pageLines)
{
    const qint64 when = m_now() - daysAgo * kDay;
    QStringList lines;
    // Only lines with a marker go through arg(), which logs a warning when there is nothing to
    // replace.
    for (const QString& l : pageLines)
        lines << (l.contains(QLatin1String("%1")) ? l.arg(dayText(when)) : l);
    const std::string id = "cf_" + std::to_string(m_nextId++);
    const QByteArray bytes = samplePdf(lines);
    Json tagList = Json::array();
    for (const QString& t : tags)
        tagList.push_back(toStd(t));
    // store() runs while the record is being built, since it returns the path that goes into
    // "chemin". Creation, update and document dates all share the same past moment.
    m_documents.push_back(Json{{"id", id},
                               {"nom", nom},
                               {"categorie", categorie},
                               {"extension", "pdf"},
                               {"taille_octets", bytes.size()},
                               {"date_unix", when},
                               {"tags", tagList},
                               {"notes", notes},
                               {"chemin", toStd(store(id, QStringLiteral("pdf"), bytes))},
                               {"lien_tresorerie_id", nullptr},
                               {"lien_devis_id", nullptr},
                               {"created_at_unix", when},
                               {"updated_at_unix", when}});
}

// The file is named after the id, for example cf_3.pdf, so two documents with the same display
// name do not collide. An existing file of that name is overwritten.
QString CoffreRecords::store(const std::string& id, const QString& extension,
                             const QByteArray& bytes)
{
    const QString path = QDir(m_storage).filePath(fromStd(id) + QLatin1Char('.') + extension);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return QDir::toNativeSeparators(path);
}

void CoffreRecords::install(DaemonPeer& peer)
{
    installStore(peer,
                 {"coffre.list", "coffre.add", "coffre.update", "coffre.delete", "coffre.open",
                  "coffre.analyze_pdf", "export.comptabilite"},
                 [this](const QString& method, const Json& params) { return handle(method, params); });
}

// Returns end() when the id is unknown. Each record must have an "id", because the lookup reads it
// without a check. The iterator is no longer valid once a document is added or erased.
Json::iterator CoffreRecords::find(const std::string& id)
{
    return std::find_if(m_documents.begin(), m_documents.end(),
                        [&id](const Json& d) { return d["id"] == id; });
}

// Returns the error text for the first bad field, or nothing when all pass. `required` is set for
// an add, which needs a name that is not empty; an update may leave out any field. Fields that are
// present are checked for type in both cases, and add() and update() rely on that when they copy
// or convert them.
std::optional<QString> CoffreRecords::invalidField(const Json& params, bool required) const
{
    if (required && (!isText(params, "nom") || params["nom"].get<std::string>().empty()))
        return QStringLiteral("nom attendu");
    for (const char* key : {"nom", "extension", "categorie", "notes"})
        if (params.contains(key) && !isText(params, key))
            return QStringLiteral("%1 attendu en texte").arg(QLatin1String(key));
    if (params.contains("date_unix") && !params["date_unix"].is_number())
        return QStringLiteral("date_unix attendu en nombre");
    // An empty list passes; a list with a single entry that is not text is refused as a whole.
    if (params.contains("tags")) {
        const Json& tags = params["tags"];
        if (!tags.is_array() ||
            !std::all_of(tags.begin(), tags.end(), [](const Json& t) { return t.is_string(); }))
            return QStringLiteral("tags attendu en liste de textes");
    }
    return std::nullopt;
}

// Methods that need no stored document are settled first, then the id is looked up once for
// opening and deleting. The delete has no test of its own: it is what remains at the end. A new
// method therefore needs its branch, with a return, before that point.
StoreOutcome CoffreRecords::handle(const QString& method, const Json& params)
{
    StoreOutcome out;
    if (method == QLatin1String("coffre.list")) {
        // Sorts a copy, newest document first, so the store keeps its insertion order. The sort is
        // stable: documents with the same date stay in the order they were added.
        Json sorted = m_documents;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
            return a["date_unix"].get<qint64>() > b["date_unix"].get<qint64>();
        });
        out.result = Json{{"documents", sorted}};
        return out;
    }
    if (method == QLatin1String("coffre.add"))
        return add(params);
    if (method == QLatin1String("coffre.update"))
        return update(params);
    if (method == QLatin1String("export.comptabilite"))
        return exportTo(params);
    const std::optional<std::string> id = textParam(params, "id");
    if (method == QLatin1String("coffre.analyze_pdf")) {
        // Missing data, broken base64 and bytes without the PDF signature all end in the same
        // error. The id plays no part here, as the file need not be stored.
        const std::optional<QByteArray> bytes = base64Param(params, "data_b64");
        if (!bytes || !bytes->startsWith("%PDF-")) {
            out.error = QStringLiteral("Le fichier envoyé n'est pas un PDF");
            return out;
        }
        out.result = analyse(*bytes, m_now());
        return out;
    }
    // A missing id and an unknown one both lead to end(), and so to the same error.
    const auto it = id ? find(*id) : m_documents.end();
    if (it == m_documents.end()) {
        out.error = QStringLiteral("Document introuvable");
        return out;
    }
    // Opening only writes the path to the log; no viewer is started and the reply carries no
    // document.
    if (method == QLatin1String("coffre.open")) {
        Log::line(u"DevDaemon", QStringLiteral("Ouverture demandée : ") +
                                    fromStd((*it)["chemin"].get<std::string>()));
        return out;
    }
    // coffre.delete
    QFile::remove(fromStd((*it)["chemin"].get<std::string>()));
    // The file is removed before this line because its path is held in the record being erased.
    m_documents.erase(it);
    return out;
}

// The fields and the data are both checked before an id is taken or a file written, so a refused
// request leaves no trace.
StoreOutcome CoffreRecords::add(const Json& params)
{
    StoreOutcome out;
    if (const auto invalid = invalidField(params, true)) {
        out.error = invalid;
        return out;
    }
    const std::optional<QByteArray> bytes = base64Param(params, "data_b64");
    if (!bytes) {
        out.error = QStringLiteral("data_b64 attendu en base64");
        return out;
    }
    const qint64 now = m_now();
    const std::string id = "cf_" + std::to_string(m_nextId++);
    // Lower case comes first, since the filter below keeps only a to z and digits: ".PDF" ends up
    // as "pdf".
    QString extension = fromStd(text(params, "extension")).toLower();
    // The stored file's name is the daemon's own: the extension cannot lead elsewhere.
    extension.remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
    // An extension that is absent or has no usable character still needs a suffix for the file
    // name.
    if (extension.isEmpty())
        extension = QStringLiteral("bin");
    const std::string categorie = text(params, "categorie");
    // Without a date the document is dated now, and a fractional date loses its fraction. An empty
    // category becomes "autre". The size is that of the decoded bytes, not of the base64 text.
    Json document{{"id", id},
                  {"nom", text(params, "nom")},
                  {"categorie", categorie.empty() ? "autre" : categorie},
                  {"extension", toStd(extension)},
                  {"taille_octets", bytes->size()},
                  {"date_unix", qint64(number(params, "date_unix", double(now)))},
                  {"tags", params.contains("tags") ? Json(params["tags"]) : Json::array()},
                  {"notes", text(params, "notes")},
                  {"chemin", toStd(store(id, extension, *bytes))},
                  {"lien_tresorerie_id", nullptr},
                  {"lien_devis_id", nullptr},
                  {"created_at_unix", now},
                  {"updated_at_unix", now}};
    m_documents.push_back(document);
    out.result = document;
    return out;
}

// The document is looked up before the fields are checked, so an unknown id is reported first. All
// checks end before the first write, so an update is applied as a whole or not at all.
StoreOutcome CoffreRecords::update(const Json& params)
{
    StoreOutcome out;
    const std::optional<std::string> id = textParam(params, "id");
    const auto it = id ? find(*id) : m_documents.end();
    if (it == m_documents.end()) {
        out.error = QStringLiteral("Document introuvable");
        return out;
    }
    if (const auto invalid = invalidField(params, false)) {
        out.error = invalid;
        return out;
    }
    // Only these keys and the date can change. The id, the path, the size and the extension
    // describe the stored file and stay as they are, even if the request carries them.
    for (const char* key : {"nom", "categorie", "notes", "tags"})
        if (params.contains(key))
            (*it)[key] = params[key];
    if (params.contains("date_unix"))
        (*it)["date_unix"] = qint64(params["date_unix"].get<double>());
    (*it)["updated_at_unix"] = m_now();
    out.result = *it;
    return out;
}

// Writes three CSV files and copies of the stored documents into a new subfolder of `destination`,
// which must already exist. The returned counts are those of the rows and of the files copied.
StoreOutcome CoffreRecords::exportTo(const Json& params)
{
    StoreOutcome out;
    const QString destination = fromStd(textParam(params, "destination").value_or(""));
    if (destination.isEmpty() || !QFileInfo(destination).isDir()) {
        out.error = QStringLiteral("Dossier de destination introuvable : ") + destination;
        return out;
    }
    // The local time to the second in the name keeps successive exports apart.
    const QString name =
        QStringLiteral("Export_Comptable_") +
        QDateTime::fromSecsSinceEpoch(m_now()).toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QDir root(destination);
    // Creates the export folder first, then the "documents" folder inside it, which the copies
    // below need because QFile::copy() creates no folders.
    if (!root.mkpath(name) || !QDir(root.filePath(name)).mkpath(QStringLiteral("documents"))) {
        out.error = QStringLiteral("Impossible de créer le dossier d'export dans ") + destination;
        return out;
    }
    const QDir folder(root.filePath(name));

    // A source that was not supplied counts as empty: its CSV files then hold the header alone.
    const Json documents = m_sources.documents ? m_sources.documents() : Json::array();
    QList<QStringList> factures;
    QList<QStringList> devis;
    for (const Json& d : documents) {
        // The order of these cells must match the header further down, as nothing else ties a
        // value to its column.
        const QStringList row{fromStd(text(d, "numero")),
                              dayText(qint64(number(d, "date_unix"))),
                              fromStd(text(d, "client_nom")),
                              fromStd(text(d, "objet")),
                              fromStd(text(d, "status")),
                              amountText(totalTtc(d))};
        const std::string type = text(d, "type_doc");
        // Credit notes ("avoir") go into the same file as invoices and are counted with them.
        // Documents of a type not named here are left out of the export.
        if (type == "facture" || type == "avoir")
            factures << row;
        else if (type == "devis")
            devis << row;
    }
    const QStringList header{"Numéro", "Date", "Client", "Objet", "Statut", "Total TTC"};
    writeCsv(folder.filePath(QStringLiteral("factures.csv")), header, factures);
    writeCsv(folder.filePath(QStringLiteral("devis.csv")), header, devis);

    const Json ledger = m_sources.ledger ? m_sources.ledger() : Json::array();
    QList<QStringList> movements;
    // One row per ledger entry, in the order the source gives, with cells in the order of the
    // header below.
    for (const Json& e : ledger)
        movements << QStringList{dayText(qint64(number(e, "date_unix"))),
                                 fromStd(text(e, "type_flux")), fromStd(text(e, "libelle")),
                                 fromStd(text(e, "categorie")), amountText(number(e, "montant"))};
    writeCsv(folder.filePath(QStringLiteral("tresorerie.csv")),
             {"Date", "Sens", "Libellé", "Catégorie", "Montant"}, movements);

    int copied = 0;
    for (const Json& d : m_documents) {
        const QString source = fromStd(text(d, "chemin"));
        // Both values are passed in one arg() call, so a percent sign in the first cannot be taken
        // for a marker. Stored files already bear their id, so cf_3.pdf is copied as
        // cf_3_cf_3.pdf.
        const QString target = folder.filePath(QStringLiteral("documents/%1_%2")
                                                   .arg(fromStd(text(d, "id")),
                                                        QFileInfo(source).fileName()));
        // copy() does not overwrite and returns false when the source is missing, so the count
        // covers only files really copied.
        copied += QFile::copy(source, target);
    }
    out.result = Json{{"chemin", toStd(QDir::toNativeSeparators(folder.path()))},
                      {"factures_count", factures.size()},
                      {"devis_count", devis.size()},
                      {"tresorerie_count", movements.size()},
                      {"documents_count", copied}};
    return out;
}

// Guesses the fields of a form from the text lines of a PDF, using keywords, a total and a date.
// For a page with "Station Total Mornant", "Gazole 52,3 L" and "Total TTC : 96,90 €" it gives the
// amount 96.9, the category "note_frais", the treasury category "déplacement" and a name starting
// with "Note de frais Station Total Mornant".
Json CoffreRecords::analyse(const QByteArray& pdf, qint64 now)
{
    const QStringList lines = pdfStrings(pdf);
    Json out = Json::object();
    out["type_flux"] = "sortie";
    // Leaves before lines.first() below, which needs at least one line. The result then has no
    // name, amount or date.
    if (lines.isEmpty()) {
        out["notes"] = "Aucun texte lisible dans ce PDF";
        out["categorie"] = "autre";
        return out;
    }
    const QString all = lines.join(QLatin1Char('\n'));
    const QString lower = all.toLower();

    // Matches only amounts with two decimals, so quantities such as "24" or "52,3" are passed
    // over. The last form takes ungrouped French amounts such as "1234,56".
    static const QRegularExpression amount(
        QStringLiteral(R"((\d{1,3}(?:[  .]\d{3})*,\d{2}|\d+\.\d{2}|\d+,\d{2}))"));
    // Each later match replaces the earlier one, so the last amount wins: "Total HT : 100,00"
    // followed by "Total TTC : 120,00" gives 120. Invoices usually end with the sum to pay.
    std::optional<double> total;
    for (const QString& line : lines) {
        const QString l = line.toLower();
        // Amounts on lines without one of these words, such as unit prices, are ignored.
        if (!l.contains(QLatin1String("total")) && !l.contains(QLatin1String("ttc")) &&
            !l.contains(QLatin1String("montant")) && !l.contains(QLatin1String("loyer")))
            continue;
        QRegularExpressionMatchIterator it = amount.globalMatch(line);
        while (it.hasNext())
            if (const auto value = readAmount(it.next().captured(1)))
                total = value;
    }
    // The key is left out when no amount was found, which keeps "unknown" distinct from zero.
    if (total)
        out["montant_ttc"] = std::round(*total * 100) / 100;

    static const QRegularExpression date(QStringLiteral(R"((\d{2})/(\d{2})/(\d{4}))"));
    const QRegularExpressionMatch day = date.match(all);
    // The first date in the text is used, read as day, month, year. An impossible one such as
    // 31/02 gives an invalid QDate and is treated like no date.
    const QDate when = day.hasMatch() ? QDate(day.captured(3).toInt(), day.captured(2).toInt(),
                                              day.captured(1).toInt())
                                      : QDate();
    // Local midnight of the day found, or the current time as a fallback.
    out["date_unix"] = when.isValid() ? when.startOfDay().toSecsSinceEpoch() : now;

    // Takes the first line of text as the issuer's name, cut to 80 characters.
    const QString supplier = lines.first().left(80);
    // True when at least one word occurs in the lower-cased text, so the words must be given in
    // lower case. They also match inside longer words: "carrelage" is found in "Carrelages du
    // Lyonnais".
    const auto has = [&lower](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&lower](const char* w) { return lower.contains(QString::fromUtf8(w)); });
    };
    const char* categorie = "autre";
    // The first group that matches wins, so the order matters: a restaurant bill that also says
    // "facture" is filed as an expense claim, not as a supplier invoice.
    if (has({"ticket", "reçu", "restaurant", "carburant", "gazole", "péage"}))
        categorie = "note_frais";
    else if (has({"facture"}))
        categorie = "facture_fournisseur";
    else if (has({"contrat", "bail"}))
        categorie = "contrat";
    else if (has({"attestation", "certificat", "justificatif", "avis"}))
        categorie = "justificatif";
    out["categorie"] = categorie;

    const char* tresorerie = "autre";
    // A second, separate choice for the ledger, again with the first match winning. A page that
    // says both "loyer" and "colle" is therefore booked as "loyer".
    if (has({"carburant", "gazole", "péage", "station"}))
        tresorerie = "déplacement";
    else if (has({"loyer", "bail"}))
        tresorerie = "loyer";
    else if (has({"urssaf", "cotisation"}))
        tresorerie = "charges";
    else if (has({"perforateur", "outil", "disques", "forets"}))
        tresorerie = "matériel";
    else if (has({"plaques", "enduit", "carrelage", "colle", "fournitures", "tuyau"}))
        tresorerie = "fournitures";
    else if (has({"banque", "frais de tenue"}))
        tresorerie = "banque";
    // A refund turns the flow into income and overrides the category chosen above. When the text
    // also mentions "facture", it stays an expense.
    if (has({"avoir", "remboursement"}) && !has({"facture"})) {
        out["type_flux"] = "entree";
        tresorerie = "remboursement";
    }
    out["categorie_tresorerie"] = tresorerie;

    QString nom = supplier;
    // The categories are C strings, so qstrcmp() compares their text; == would compare addresses.
    if (qstrcmp(categorie, "facture_fournisseur") == 0)
        nom = QStringLiteral("Facture ") + supplier;
    else if (qstrcmp(categorie, "note_frais") == 0)
        nom = QStringLiteral("Note de frais ") + supplier;
    // Only a date really found in the text goes into the name, though "date_unix" falls back to
    // the current time.
    if (when.isValid())
        nom += QStringLiteral(" du ") + when.toString(QStringLiteral("dd/MM/yyyy"));
    out["nom"] = toStd(nom);
    out["libelle_tresorerie"] = toStd(supplier);
    out["tags"] = Json::array({toStd(supplier.toLower())});
    out["notes"] = toStd(QStringLiteral("Analyse automatique de %1 ligne(s) de texte").arg(lines.size()));
    return out;
}

QByteArray CoffreRecords::samplePdf(const QStringList& lines)
{
    return SampleFiles::pdf(lines);
}
