#pragma once
// The development daemon's catalogue of priced items, kept in memory and
// seeded with French trade items (labour, travel, supplies; services and
// goods at 20 %, 10 % and 5,5 % VAT): the replies of "catalogue.list",
// "catalogue.add", "catalogue.update" and "catalogue.delete".
//
// An update replaces the fields it carries; an absent "description" keeps
// the stored one, an empty or null one clears it.

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>
#include <optional>

class DaemonPeer;

class CatalogueRecords {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit CatalogueRecords(std::function<qint64()> now = {});

    using Outcome = StoreOutcome;

    Outcome handle(const QString& method, const Json& params);
    // Answers the four methods on `peer`; the records must outlive the peer's use.
    void install(DaemonPeer& peer);

    const Json& items() const { return m_items; }

private:
    // The fields of an "item" parameter into `fields`; the error text when
    // one is missing or of the wrong kind.
    std::optional<QString> readItem(const Json& item, Json& fields) const;
    Json* find(const std::string& id);
    void add(const char* type, const char* nom, const char* description, double prix, double tva,
             const char* unite);

    std::function<qint64()> m_now;
    Json m_items = Json::array();
    int m_nextId = 1;
};
