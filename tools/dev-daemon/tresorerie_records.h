#pragma once
// The development daemon's cash-flow ledger, kept in memory for the run:
// a few months of a craftsman's receipts and expenses, served by
// "tresorerie.list" (the entries, newest first, with the totals) and
// "tresorerie.add" (what the document editor books when an invoice is paid).

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>

class DaemonPeer;

class TresorerieRecords {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit TresorerieRecords(std::function<qint64()> now = {});

    StoreOutcome handle(const QString& method, const Json& params);
    // Answers both methods on `peer`; the records must outlive the peer's use.
    void install(DaemonPeer& peer);

    const Json& entries() const { return m_entries; }

private:
    void add(const char* flux, double montant, const char* libelle, const char* categorie,
             int daysAgo, const char* notes);
    Json listResult() const;

    std::function<qint64()> m_now;
    Json m_entries = Json::array();
    int m_nextId = 1;
};
