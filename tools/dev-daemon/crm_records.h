#pragma once
// The development daemon's CRM contacts, kept in memory for the run: a
// handful of French clients and prospects of a building craftsman, served
// by "crm.list" and "crm.get" (what the quotes editor reads). The quotes
// seeded by DevisRecords name some of them by their ids ("ct_1" ...).

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>
#include <vector>

class DaemonPeer;

class CrmRecords {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit CrmRecords(std::function<qint64()> now = {});

    StoreOutcome handle(const QString& method, const Json& params);
    // Answers "crm.list" and "crm.get" on `peer`; the records must outlive
    // the peer's use.
    void install(DaemonPeer& peer);

private:
    void seed();

    std::function<qint64()> m_now;
    std::vector<Json> m_contacts;
};
