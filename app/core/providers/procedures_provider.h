#pragma once
// The business procedures the assistant applies ("Mémoire métier"): the list
// the daemon keeps ("memory.*"), a search over it, and the user's changes,
// each followed by a reload. Failures are logged and reported by the
// results (none, false), never kept as a text.
//
// The list belongs to the signed-in account: another account (or none)
// empties it, and the link's next notification loads the new account's.
// One "memory.list" is in flight at a time.

#include "core/json.h"
#include "core/models/business_procedure.h"
#include "core/providers/list_refresh.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

class DaemonProvider;

// What "memory.save" stores: a new procedure without an id, an edited one
// with its id.
struct ProcedureDraft {
    std::optional<QString> id;
    QString name;
    QString content;
    QString category;
    QStringList tags;
};

class ProceduresProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearch NOTIFY changed)
    Q_PROPERTY(int totalCount READ totalCount NOTIFY changed)
    Q_PROPERTY(QStringList categories READ categories NOTIFY changed)
public:
    explicit ProceduresProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~ProceduresProvider() override;

    // The whole list, or the procedures that match a search that is not
    // blank, in the daemon's order.
    QList<BusinessProcedure> procedures() const;
    // The distinct categories of the whole list, in code-value order.
    QStringList categories() const;
    int totalCount() const { return int(m_all.size()); }
    bool isLoading() const { return m_list.isLoading(); }
    const QString& searchQuery() const { return m_searchQuery; }
    Q_INVOKABLE void setSearch(const QString& text);

    QCoro::Task<> refresh() { return m_list.refresh(); }
    Q_INVOKABLE void refreshInBackground() { refresh(); }
    // The procedure with its whole content; none offline, on a failure or
    // when the reply has no result.
    QCoro::Task<std::optional<BusinessProcedure>> getFullContent(const QString& id);
    // True when the daemon stored it (the reload follows before the return).
    QCoro::Task<bool> saveProcedure(const ProcedureDraft& draft);
    // True when the daemon deleted it; false offline or on a failure.
    QCoro::Task<bool> deleteProcedure(const QString& id);

    // Stops following the link.
    void dispose() { m_list.dispose(); }

    // Whether `procedure` matches a (non-blank) search text: the lower-cased
    // text as typed, in the name, category, preview or one of the tags.
    static bool matches(const BusinessProcedure& procedure, const QString& search);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _listOnce(quint64 epoch);
    static void _log(const char* step, const std::exception& e);

    DaemonProvider& m_daemon;
    QList<BusinessProcedure> m_all;
    QString m_searchQuery;
    ListRefresh m_list;
};
