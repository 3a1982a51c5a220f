#pragma once
// The development daemon's business procedures, kept in memory and seeded
// with a few French samples: the replies of "memory.list" (previews only),
// "memory.get" (the whole procedure), "memory.save" and "memory.delete".

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>
#include <optional>

class DaemonPeer;

class ProcedureStore {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit ProcedureStore(std::function<qint64()> now = {});

    using Outcome = StoreOutcome;

    Outcome handle(const QString& method, const Json& params);
    // Answers the four methods on `peer`; the store must outlive the peer's use.
    void install(DaemonPeer& peer);

    // A short plain text of a Markdown content, as the list shows it.
    static QString previewOf(const QString& content);

private:
    Json* find(const std::string& id);
    void add(const char* name, const char* category, std::initializer_list<const char*> tags,
             const char* content, qint64 ageSeconds);

    std::function<qint64()> m_now;
    Json m_procedures = Json::array();
    int m_nextId = 1;
};
