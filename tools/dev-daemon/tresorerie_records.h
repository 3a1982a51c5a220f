#pragma once
// The development daemon's cash-flow ledger, kept in memory for the run: six
// months of a craftsman's receipts and expenses (both directions in most
// categories, dated back from now so that the screens show the current
// months), served by every "tresorerie.*" method: "tresorerie.list" (the
// entries, newest first, with the totals), "tresorerie.add",
// "tresorerie.update" (the keys given replace the stored ones) and
// "tresorerie.delete". Some receipts name the invoices and clients of
// DevisRecords and CrmRecords.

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
    // Answers the four methods on `peer`; the records must outlive the peer's use.
    void install(DaemonPeer& peer);

    const Json& entries() const { return m_entries; }
    // The list's result: the entries newest first, "total_entrees" (the
    // incoming amounts), "total_sorties" (all others), "solde" (their
    // difference) and "count".
    Json listResult() const;

private:
    void add(const char* flux, double montant, const char* libelle, const char* categorie,
             int daysAgo, const char* notes);
    // The refusal of a field of `params` that an entry cannot hold, or none.
    static std::optional<QString> invalidField(const Json& params, bool required);
    Json::iterator find(const std::string& id);

    std::function<qint64()> m_now;
    Json m_entries = Json::array();
    int m_nextId = 1;
};
