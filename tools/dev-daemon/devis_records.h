#pragma once
// The development daemon's quotes, invoices, credit notes and templates,
// kept in memory for the run and seeded with a dozen sample documents of
// every type and status (some overdue), dated relative to the start.
//
// Numbers are continuous per type and year ("D-2026-004", "F-2026-012",
// "A-2026-002"), given at creation and never reused. An issued invoice or
// credit note (not "brouillon") cannot be deleted, put back to draft, or
// have its contents changed; only its status, notes, contact and due date.
// A quote converts once into an invoice, and is then marked "facturé"; a
// quote with an invoice made from it is refused a second one whatever its
// status says.

#include "core/json.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class DaemonPeer;

class DevisRecords {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit DevisRecords(std::function<qint64()> now = {});

    // The "result" of a successful request, or the error message.
    struct Outcome {
        Json result = Json::object();
        std::optional<QString> error;
    };

    Outcome handle(const QString& method, const Json& params);
    // Answers the "devis.*" methods on `peer`; the records must outlive the
    // peer's use.
    void install(DaemonPeer& peer);

    static const QStringList& methods();

private:
    Outcome create(const Json& params);
    Outcome update(const Json& params);
    Outcome remove(const Json& params);
    Outcome duplicate(const Json& params);
    Outcome toFacture(const Json& params);
    Outcome refreshStatuses();
    Outcome sendReminders();
    Outcome saveTemplate(const Json& params);
    Outcome removeTemplate(const Json& params);

    void seed();
    void seedTemplates();
    // A stored document: the wire form with every key, checked by the
    // application's own reading rules; the error text otherwise.
    std::optional<QString> store(Json document);
    Json* find(const QString& id);
    QString nextNumero(const QString& typeDoc);
    QString nextId(const char* prefix);
    Json sortedList() const;

    std::function<qint64()> m_now;
    std::vector<Json> m_documents;
    std::vector<Json> m_templates;
    // (type prefix + year) → last number given
    std::map<QString, int> m_counters;
    int m_nextId = 1;
    int m_drafts = 0;
};
