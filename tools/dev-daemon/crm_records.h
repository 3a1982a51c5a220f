#pragma once
// The development daemon's CRM, kept in memory for the run: nine French
// clients, prospects and partners of a building craftsman, with statuses,
// tags, categories, a few logged exchanges each and follow-up dates spread
// over the last days, today and the coming days (computed from the clock
// at the start, at local midnight as the application sets them). It answers
// "crm.list", "crm.get", "crm.create", "crm.update", "crm.delete" and
// "crm.add_interaction". The quotes seeded by DevisRecords name some of the
// contacts by their ids ("ct_1" ...).

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>
#include <vector>

class DaemonPeer;

class CrmRecords {
public:
    // `now` gives Unix seconds (replaceable in tests); dates are laid out in
    // the local time zone.
    explicit CrmRecords(std::function<qint64()> now = {});

    StoreOutcome handle(const QString& method, const Json& params);
    // Answers the six methods on `peer`; the records must outlive the
    // peer's use.
    void install(DaemonPeer& peer);

    const std::vector<Json>& contacts() const { return m_contacts; }

private:
    void seed();
    Json* find(const std::string& id);
    // Copies the contact keys of `params` into `contact`; the error message
    // when one has the wrong type.
    static std::optional<QString> apply(const Json& params, Json& contact);

    std::function<qint64()> m_now;
    std::vector<Json> m_contacts;
    int m_nextId = 1;
    int m_nextInteractionId = 1;
};
