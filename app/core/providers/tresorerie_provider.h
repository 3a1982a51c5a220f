#pragma once
// The cash-flow ledger of the signed-in account, kept in step with the
// daemon ("tresorerie.*" methods): the entries and the daemon's totals,
// replaced by each successful "tresorerie.list", and the additions, changes
// and deletions, each followed by a reload of the whole list.
//
// The list follows the link and the account through ListRefresh (loaded when
// the link notifies and the list is empty, one list request in flight,
// emptied when another account signs in), and reloads after a finished tool
// whose name starts with "tresorerie_". Every request carries the account it
// was made for: a reply (or a failure) that comes back after a sign-out or a
// change of account is dropped, so one account never sees another's ledger.
// It never fails outwards: a failure keeps its message in `error` (cleared
// when the next refresh starts) and leaves the previous data. Offline, the
// operations send nothing and keep no new text.

#include "core/json.h"
#include "core/json_element.h"
#include "core/models/tresorerie_entry.h"
#include "core/providers/list_refresh.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <optional>

class DaemonProvider;

class TresorerieProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entriesForQml NOTIFY changed)
    Q_PROPERTY(TresorerieStats stats READ stats NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The last failure's message, "" when none.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    explicit TresorerieProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~TresorerieProvider() override;

    // In the order of the last "tresorerie.list" reply.
    const QList<TresorerieEntry>& entries() const { return m_entries; }
    // New lists at each call, in the order of `entries`: the incoming and
    // the outgoing entries (one of another direction is in neither).
    QList<TresorerieEntry> entrees() const;
    QList<TresorerieEntry> sorties() const;
    const TresorerieStats& stats() const { return m_stats; }
    bool isLoading() const { return m_list.isLoading(); }
    const std::optional<QString>& error() const { return m_error; }

    // Sends "tresorerie.list" (or joins the load under way); nothing while
    // the link is down.
    QCoro::Task<> refresh() { return m_list.refresh(); }
    // "tresorerie.add" with `fields` as params, unchanged; then waits for
    // the reload of the list. The new entry, or none: at once when the link
    // is down (nothing changes), else after a failure whose message `error`
    // keeps.
    QCoro::Task<std::optional<TresorerieEntry>> addEntry(const Json& fields);
    // "tresorerie.update" with {"id": id} followed by `fields` in their
    // order; the same outcomes as addEntry.
    QCoro::Task<std::optional<TresorerieEntry>> updateEntry(const QString& id, const Json& fields);
    // "tresorerie.delete" {"id"}; true once the daemon accepted it (the
    // reload awaited, whatever its outcome). False at once offline, or after
    // a failure whose message `error` keeps.
    QCoro::Task<bool> deleteEntry(const QString& id);

    // The screens' refresh buttons.
    Q_INVOKABLE void refreshInBackground() { refresh(); }

    // Stops following the link and its finished tools.
    void dispose();

    // "result"."entries" of a "tresorerie.list" reply, each read as an
    // entry; throws ReplyShape::Error on a wrong shape.
    static QList<TresorerieEntry> entriesOfReply(const Json& reply);
    static QList<TresorerieEntry> entriesOfReply(const JsonUtil::Document& reply);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _listOnce(quint64 epoch);
    // Sends one change and reads the entry of its reply (absent: the empty
    // object's entry), then awaits the reload.
    QCoro::Task<std::optional<TresorerieEntry>> _entryOperation(const QString& method,
                                                                const Json& params);
    void _onToolDone(const QString& tool);
    // Keeps the failure of a request made at `epoch`, unless the account
    // has changed since.
    void _fail(const std::exception& failure, const QString& what, quint64 epoch);
    QVariantList entriesForQml() const;
    QString errorText() const { return m_error.value_or(QString()); }

    DaemonProvider& m_daemon;
    QList<TresorerieEntry> m_entries;
    TresorerieStats m_stats;
    std::optional<QString> m_error;
    QMetaObject::Connection _toolSub;
    ListRefresh m_list;
};
