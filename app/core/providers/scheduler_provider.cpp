/*
 * Lists the daemon's scheduled tasks and sends the user's changes to them. The four change methods
 * only build parameters and hand them to _change, which sends the request and, on success, waits
 * for m_list to reload. m_list in turn calls _listOnce, the one place that fills m_tasks, and
 * announces the outcome through changed.
 */
#include "scheduler_provider.h"

#include "core/log.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>

SchedulerProvider::SchedulerProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon),
      m_list(this, daemon,
             {[this](quint64 epoch) { return _listOnce(epoch); },
              [this] { return m_tasks.isEmpty(); }, [this] { m_tasks.clear(); },
              [this](bool) { Q_EMIT changed(); }})
{
    refresh();
}

SchedulerProvider::~SchedulerProvider() = default;

QCoro::Task<> SchedulerProvider::_listOnce(quint64 epoch)
{
    QPointer<SchedulerProvider> self(this);
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("scheduler.list"), Json::object());
        // The provider must be known to exist before m_list, its member, is asked whether this
        // epoch is still the current one.
        if (!self || !m_list.isCurrent(epoch))
            co_return;
        QList<ScheduledTask> tasks;
        for (const Json& element : ReplyShape::list(ReplyShape::result(reply), "tasks"))
            tasks << ScheduledTask::fromJson(element);
        // Replaced only after every element has been read, so a failure on the way keeps the
        // earlier tasks.
        m_tasks = std::move(tasks);
    } catch (const std::exception& e) {
        if (self)
            Log::line(u"SchedulerProvider",
                      QStringLiteral("Erreur refresh : ") + RequestError::textOf(e));
    }
}

QCoro::Task<bool> SchedulerProvider::_change(const QString& method, const Json& params,
                                             const char* logStep)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<SchedulerProvider> self(this);
    // These copies are essential. createTask and updateTask return the task without awaiting it,
    // so their local parameters and the method name are destroyed as soon as this coroutine first
    // suspends. A QCoro task starts running when called, which is why copying here is early
    // enough.
    const QString name = method;
    const Json sent = params;
    try {
        co_await m_daemon.sendMcpRequest(name, sent);
    } catch (const std::exception& e) {
        // A null logStep means that the failure is not logged; the caller then has only the false
        // result.
        if (logStep)
            Log::line(u"SchedulerProvider",
                      QStringLiteral("Erreur %1 : %2")
                          .arg(QLatin1String(logStep), RequestError::textOf(e)));
        co_return false;
    }
    if (self)
        co_await m_list.reloadAfterChange();
    co_return true;
}

QCoro::Task<bool> SchedulerProvider::createTask(const QString& name, const QString& prompt,
                                                const QString& schedule)
{
    Json params = Json::object();
    params["name"] = toStd(name);
    params["prompt"] = toStd(prompt);
    params["schedule"] = toStd(schedule);
    return _change(QStringLiteral("scheduler.create"), params, "create");
}

QCoro::Task<bool> SchedulerProvider::updateTask(const QString& id, const QString& name,
                                                const QString& prompt, const QString& schedule)
{
    // All the fields are sent each time, including those the user did not change.
    Json params = Json::object();
    params["id"] = toStd(id);
    params["name"] = toStd(name);
    params["prompt"] = toStd(prompt);
    params["schedule"] = toStd(schedule);
    return _change(QStringLiteral("scheduler.update"), params, "update");
}

QCoro::Task<> SchedulerProvider::deleteTask(const QString& id)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    // The result is discarded, so a deletion that fails is neither logged nor reported, and the
    // task simply stays listed.
    co_await _change(QStringLiteral("scheduler.delete"), params, nullptr);
}

QCoro::Task<> SchedulerProvider::toggleTask(const QString& id, bool enabled)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    params["enabled"] = enabled;
    // Like deleteTask, this ends normally on failure; m_tasks shows the new state only through the
    // reload that follows a success.
    co_await _change(QStringLiteral("scheduler.toggle"), params, nullptr);
}
