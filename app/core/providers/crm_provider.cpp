#include "crm_provider.h"

#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>
#include <QTimer>

namespace {

// The failure's text for the log: the link's own message, or what went wrong
// with the reply.
QString failureText(const std::exception& e)
{
    return RequestError::messageOf(e);
}

} // namespace

CrmProvider::CrmProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon),
      m_list(this, daemon,
             {[this](quint64 epoch) { return _listOnce(epoch); },
              [this] { return m_contacts.isEmpty(); }, [this] { m_contacts.clear(); },
              [this](bool) { Q_EMIT changed(); }})
{
    QTimer::singleShot(0, this, &CrmProvider::_loadReminderPrefs);
    refresh();
}

CrmProvider::~CrmProvider() = default;

void CrmProvider::dispose()
{
    m_list.dispose();
}

QList<CrmContact> CrmProvider::contactsOfReply(const Json& reply)
{
    const Json& list = ReplyShape::list(ReplyShape::result(reply), "contacts");
    QList<CrmContact> contacts;
    contacts.reserve(qsizetype(list.size()));
    for (const Json& element : list)
        contacts.append(CrmContact::fromJson(element));
    return contacts;
}

QVariantList CrmProvider::contactsForQml() const
{
    QVariantList out;
    out.reserve(m_contacts.size());
    for (const CrmContact& c : m_contacts)
        out.append(QVariant::fromValue(c));
    return out;
}

void CrmProvider::_loadReminderPrefs()
{
    try {
        const Preferences& prefs = Preferences::instance();
        const std::optional<QString> taskId =
            prefs.getString(QString::fromLatin1(kReminderTaskIdKey));
        const QString time = prefs.getString(QString::fromLatin1(kReminderTimeKey))
                                 .value_or(QStringLiteral("08:30"));
        m_reminderTaskId = taskId;
        m_reminderTime = time;
    } catch (const std::exception& e) {
        Log::line(u"CrmProvider", QStringLiteral("Erreur chargement prefs rappel : ") +
                                      QString::fromUtf8(e.what()));
        return;
    }
    Q_EMIT changed();
}

QCoro::Task<> CrmProvider::_listOnce(quint64 epoch)
{
    QPointer<CrmProvider> self(this);
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("crm.list"), Json::object());
        if (!self || !m_list.isCurrent(epoch))
            co_return; // another account owns the list now
        m_contacts = contactsOfReply(reply);
    } catch (const std::exception& e) {
        if (self)
            Log::line(u"CrmProvider", QStringLiteral("Erreur refresh : ") + failureText(e));
    }
}

QCoro::Task<std::optional<CrmContact>> CrmProvider::getContact(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return std::nullopt;
    Json params = Json::object();
    params["id"] = toStd(id);
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("crm.get"), params);
        const auto result = reply.find("result");
        if (result == reply.end() || result->is_null())
            co_return std::nullopt;
        co_return CrmContact::fromJson(*result);
    } catch (const std::exception& e) {
        Log::line(u"CrmProvider", QStringLiteral("Erreur get : ") + failureText(e));
    }
    co_return std::nullopt;
}

QCoro::QmlTask CrmProvider::getContactAsync(const QString& id)
{
    return [](QCoro::Task<std::optional<CrmContact>> task) -> QCoro::Task<QVariant> {
        const std::optional<CrmContact> contact = co_await std::move(task);
        co_return contact ? QVariant::fromValue(*contact) : QVariant::fromValue(nullptr);
    }(getContact(id));
}
