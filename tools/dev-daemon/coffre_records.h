#pragma once
// The development daemon's document vault, kept in memory for the run, with
// the stored files written to a folder of its own (so that downloads copy a
// real file): a dozen documents of a craftsman's business (supplier invoices
// from the suppliers of the cash-flow ledger, fuel and meal receipts, the
// workshop lease, a client's maintenance contract, insurance certificates),
// served by "coffre.list", "coffre.add", "coffre.update" (the keys given
// replace the stored ones), "coffre.delete", "coffre.open" (logged only),
// "coffre.analyze_pdf" and "export.comptabilite".
//
// The analysis stands in for the real daemon's: it reads the text strings of
// the PDF's page content (uncompressed streams) and takes from them what it
// can (a total amount, a date, the supplier on the first line, a category
// from its words). The export writes a dated folder under the destination
// with the invoices, quotes and ledger as CSV files and a copy of every
// stored document.

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class DaemonPeer;

class CoffreRecords {
public:
    struct Sources {
        // The "devis.list" documents and the ledger's entries, for the export.
        std::function<Json()> documents;
        std::function<Json()> ledger;
    };
    // `now` gives Unix seconds; `storage` is the folder of the stored files
    // (empty: a temporary folder removed at the end of the run).
    explicit CoffreRecords(Sources sources = {}, std::function<qint64()> now = {},
                           const QString& storage = {});
    ~CoffreRecords();

    StoreOutcome handle(const QString& method, const Json& params);
    void install(DaemonPeer& peer);

    const Json& documents() const { return m_documents; }
    QString storageDir() const { return m_storage; }

    // The analysis of a PDF's bytes (see above); every member optional.
    static Json analyse(const QByteArray& pdf, qint64 now);
    // A one-page PDF whose page shows `lines` (uncompressed, so analyse()
    // reads it back).
    static QByteArray samplePdf(const QStringList& lines);

private:
    void addSample(const char* nom, const char* categorie, int daysAgo, const QStringList& tags,
                   const char* notes, const QStringList& pageLines);
    StoreOutcome add(const Json& params);
    StoreOutcome update(const Json& params);
    StoreOutcome exportTo(const Json& params);
    std::optional<QString> invalidField(const Json& params, bool required) const;
    // Writes the stored file and returns its path.
    QString store(const std::string& id, const QString& extension, const QByteArray& bytes);
    Json::iterator find(const std::string& id);

    Sources m_sources;
    std::function<qint64()> m_now;
    std::unique_ptr<QTemporaryDir> m_ownStorage;
    QString m_storage;
    Json m_documents = Json::array();
    int m_nextId = 1;
};
