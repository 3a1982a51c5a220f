#pragma once
// The CRM's contacts, kept in step with the daemon ("crm.list", "crm.get").
//
// This is the part of the CRM holder that the quotes editor needs: the
// loaded contacts (replaced whole by each successful load, emptied at
// sign-out) and the look-up of one contact by id, plus the daily
// reminder's preferences that the holder loads at its creation. The CRM
// screens add their operations (create, update, filters, reminder) here.
//
// The contact list follows the link and the account through ListRefresh
// (loaded when the link notifies and the list is empty, one list request in
// flight, emptied when another account signs in). It never fails outwards:
// failures are logged ("[CrmProvider] Erreur ...") and keep the previous
// contacts.

#include "core/json.h"
#include "core/models/crm_contact.h"
#include "core/providers/list_refresh.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <optional>

class DaemonProvider;

class CrmProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList contacts READ contactsForQml NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString reminderTime READ reminderTime NOTIFY changed)
    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY changed)
public:
    static constexpr const char* kReminderTaskIdKey = "crm_reminder_task_id";
    static constexpr const char* kReminderTimeKey = "crm_reminder_time";

    explicit CrmProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~CrmProvider() override;

    // All loaded contacts, in the order of the last "crm.list" reply.
    const QList<CrmContact>& contacts() const { return m_contacts; }
    bool isLoading() const { return m_list.isLoading(); }
    // "HH:MM", "08:30" until the preferences say otherwise.
    const QString& reminderTime() const { return m_reminderTime; }
    const std::optional<QString>& reminderTaskId() const { return m_reminderTaskId; }
    bool hasReminder() const { return m_reminderTaskId.has_value(); }

    // Sends "crm.list" (or joins the load under way); does nothing while the
    // link is down.
    QCoro::Task<> refresh() { return m_list.refresh(); }
    // "crm.get": the contact, or nullopt (link down, no result, any failure).
    // Changes nothing in the holder.
    QCoro::Task<std::optional<CrmContact>> getContact(const QString& id);

    // Stops following the link.
    void dispose();

    // For QML: a crmContact value, or null.
    Q_INVOKABLE QCoro::QmlTask getContactAsync(const QString& id);

    // "result"."contacts" of a "crm.list" reply, each read as a contact;
    // throws ReplyShape::Error on a wrong shape.
    static QList<CrmContact> contactsOfReply(const Json& reply);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _listOnce(quint64 epoch);
    void _loadReminderPrefs();
    QVariantList contactsForQml() const;

    DaemonProvider& m_daemon;
    QList<CrmContact> m_contacts;
    std::optional<QString> m_reminderTaskId;
    QString m_reminderTime = QStringLiteral("08:30");
    ListRefresh m_list;
};
