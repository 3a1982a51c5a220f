#pragma once
// The CRM's state: the signed-in account's contacts kept in step with the
// daemon ("crm.*"), the search, status filter and sort order the CRM screen
// applies to them, and the daily follow-up reminder (a scheduled task of the
// daemon, "Rappels CRM", whose id and time the preferences keep per account).
//
// The contact list follows the link and the account through ListRefresh
// (loaded when the link notifies and the list is empty, one list request in
// flight, emptied when another account signs in or at sign-out, older
// replies dropped). Every change goes to the daemon and shows only through
// the full reload that follows it. A contact that cannot be read is left
// out of the list and logged, the others kept.
//
// Nothing fails outwards but `createContactRaw`: failures are logged
// ("[CrmProvider] Erreur ...") and reported by the results, which are true
// only once the daemon said so. The holder keeps no error text.
//
// Reminder: a change of time creates the new task first and deletes the old
// one only once the new one exists; switching off forgets the task only
// once the daemon deleted it (or no longer knows it). A sign-out keeps the
// reminder; the next account finds its own.

#include "core/json.h"
#include "core/json_element.h"
#include "core/models/crm_contact.h"
#include "core/models/crm_contact_model.h"
#include "core/providers/account_watch.h"
#include "core/providers/list_refresh.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

class DaemonProvider;

class CrmProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList contacts READ contactsForQml NOTIFY changed)
    // The search, filter and sort applied, as a list model.
    Q_PROPERTY(CrmContactModel* filteredModel READ filteredModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    // The status kept by the filter, or null for all.
    Q_PROPERTY(QVariant filterStatus READ filterStatusForQml NOTIFY changed)
    Q_PROPERTY(QString sortOrder READ sortOrder NOTIFY changed)
    Q_PROPERTY(QString reminderTime READ reminderTime NOTIFY changed)
    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY changed)
public:
    static constexpr const char* kReminderTaskIdKey = "crm_reminder_task_id";
    static constexpr const char* kReminderTimeKey = "crm_reminder_time";
    static constexpr const char* kDefaultReminderTime = "08:30";
    static constexpr const char* kReminderName = "Rappels CRM";
    static const QString kReminderPrompt;

    // A new contact, every field by name ("crm.create").
    struct NewContact {
        QString firstName{};
        QString lastName{};
        QString company{};
        QString email{};
        QString phone{};
        QString status = QStringLiteral("prospect");
        QString typeRelation = QStringLiteral("pro");
        QString categorie = QStringLiteral("autre");
        QStringList tags{};
        QString notes{};
        Json extra = Json::object();
        std::optional<qint64> nextFollowupUnix{}; // Unix seconds; sent only when given
    };
    // The fields of an update ("crm.update"): only those given are sent.
    struct ContactChanges {
        std::optional<QString> firstName{};
        std::optional<QString> lastName{};
        std::optional<QString> company{};
        std::optional<QString> email{};
        std::optional<QString> phone{};
        std::optional<QString> status{};
        std::optional<QString> typeRelation{};
        std::optional<QString> categorie{};
        std::optional<QStringList> tags{};
        std::optional<QString> notes{};
        std::optional<Json> extra{};
        std::optional<qint64> nextFollowupUnix{};
        // Sends "next_followup_unix" as null, whatever nextFollowupUnix says.
        bool clearFollowup = false;
    };

    explicit CrmProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~CrmProvider() override;

    // All loaded contacts, in the order of the last "crm.list" reply.
    const QList<CrmContact>& contacts() const { return m_contacts; }
    bool isLoading() const { return m_list.isLoading(); }
    const QString& searchQuery() const { return m_searchQuery; }
    const std::optional<QString>& filterStatus() const { return m_filterStatus; }
    // "name" (also any unknown value), "last_contact" or "followup".
    const QString& sortOrder() const { return m_sortOrder; }
    // "HH:MM", "08:30" until the preferences say otherwise.
    const QString& reminderTime() const { return m_reminderTime; }
    const std::optional<QString>& reminderTaskId() const { return m_reminderTaskId; }
    bool hasReminder() const { return m_reminderTaskId.has_value(); }

    // The contacts that the search and the status filter keep, sorted: a
    // new list at each call. The search (lower-cased, used as typed) is
    // contained in the lower-cased display name, company or e-mail, in the
    // phone as stored, or in a lower-cased tag. Sorts: "last_contact" most
    // recent first (never contacted last), "followup" soonest first (none
    // last), otherwise the lower-cased display name code unit by code unit.
    QList<CrmContact> filtered() const;
    // The same contacts as a list model, kept up to date.
    CrmContactModel* filteredModel() { return &m_filteredModel; }

    // Each notifies once per call, even when the value is unchanged.
    Q_INVOKABLE void setSearch(const QString& text);
    void setFilterStatus(const std::optional<QString>& status);
    Q_INVOKABLE void setSortOrder(const QString& key);

    // Sends "crm.list" (or joins the load under way); does nothing offline.
    QCoro::Task<> refresh() { return m_list.refresh(); }
    // "crm.get": the contact, or nullopt (offline, no result, any failure).
    // Changes nothing in the holder.
    QCoro::Task<std::optional<CrmContact>> getContact(const QString& id);
    // What "crm.get" gave: the contact; or no contact and no failure when
    // the daemon answered that it has none of that id; or the failure's
    // message (offline, the daemon's error, a time-out, an unreadable
    // contact), so that a page can keep what it shows.
    struct ContactLookup {
        std::optional<CrmContact> contact;
        std::optional<QString> failure;
    };
    QCoro::Task<ContactLookup> lookupContact(const QString& id);
    // True once the daemon accepted it and the reload has ended; false at
    // once offline (nothing sent), or on a failure (logged, no reload).
    QCoro::Task<bool> createContact(const NewContact& contact);
    QCoro::Task<bool> updateContact(const QString& id, const ContactChanges& changes);
    QCoro::Task<bool> deleteContact(const QString& id);
    QCoro::Task<bool> addInteraction(const QString& contactId, const QString& content,
                                     const QString& kind);
    // "crm.create" with `params` unchanged and no reload (an import reloads
    // once at its end). Throws RequestError: "Daemon non connecté" offline,
    // the daemon's failure as it came.
    QCoro::Task<> createContactRaw(const Json& params);

    // Creates the daily task at `time` ("HH:MM"), then deletes the one
    // before it; false (nothing changed) offline, for a time that is not
    // HH:MM, or when the creation failed.
    QCoro::Task<bool> enableReminder(const QString& time);
    // Deletes the task; true once the daemon deleted it or no longer knows
    // it (the id is then forgotten), false when the link is down or the
    // deletion failed (the id kept). True when there was no reminder.
    QCoro::Task<bool> disableReminder();

    // Stops following the link.
    void dispose();

    // --- the QML forms: tasks QML continues with `.then(result => ...)` ---
    // setFilterStatus for QML: null or "" keeps every status.
    Q_INVOKABLE void setStatusFilter(const QVariant& status);
    Q_INVOKABLE QCoro::QmlTask refreshAsync();
    // A crmContact value, or null.
    Q_INVOKABLE QCoro::QmlTask getContactAsync(const QString& id);
    // `fields` by their wire keys ("first_name", "tags", "next_followup_unix"
    // ...); true/false. A field of the wrong type gives false, nothing sent.
    Q_INVOKABLE QCoro::QmlTask createContactAsync(const QVariantMap& fields);
    Q_INVOKABLE QCoro::QmlTask updateContactAsync(const QString& id, const QVariantMap& fields,
                                                  bool clearFollowup = false);
    Q_INVOKABLE QCoro::QmlTask deleteContactAsync(const QString& id);
    Q_INVOKABLE QCoro::QmlTask addInteractionAsync(const QString& contactId,
                                                   const QString& content, const QString& kind);
    // "" on success, else the failure's message.
    Q_INVOKABLE QCoro::QmlTask createContactRawAsync(const QVariantMap& params);
    Q_INVOKABLE QCoro::QmlTask enableReminderAsync(const QString& time);
    Q_INVOKABLE QCoro::QmlTask disableReminderAsync();

    // "result"."contacts" of a "crm.list" reply, each read as a contact;
    // a contact that cannot be read is left out (counted in `skipped`).
    // Throws ReplyShape::Error when the list itself has the wrong shape.
    static QList<CrmContact> contactsOfReply(const Json& reply, int* skipped = nullptr);
    static QList<CrmContact> contactsOfReply(const JsonUtil::Document& reply, int* skipped = nullptr);
    // What a successful "crm.list" reply does to the holder: the readable
    // contacts replace the list, the model follows, listeners are told.
    // Throws ReplyShape::Error (nothing changed) when the list has the wrong
    // shape. The load uses it; the benchmark times it.
    void applyListReply(const Json& reply);
    void applyListReply(const JsonUtil::Document& reply);
    // The changes of a map by wire keys; nullopt (with the reason) when a
    // value has the wrong type.
    static std::optional<ContactChanges> changesOfMap(const Json& fields, QString* why = nullptr);

Q_SIGNALS:
    void changed();

private:
    // One contact's texts the search looks in, lowered once per load.
    struct SearchKeys {
        // Display name, company, e-mail and tags, lowered, each followed by
        // U+0000 (which no typed search holds): one contains() per contact.
        QString lowered;
        qsizetype nameLength = 0;
        // The sort key of "name": the lowered display name.
        QStringView name() const { return QStringView(lowered).first(nameLength); }
    };

    // Safe on any thread.
    static SearchKeys _searchKeysOf(const CrmContact& contact);
    QCoro::Task<> _listOnce(quint64 epoch);
    void _setContacts(QList<CrmContact> contacts);
    void _clearContacts();
    void _updateFilteredModel();
    std::vector<int> _filteredRows() const;
    // Every contact's index in the order of the sort (cached until the next
    // load or change of sort), so that a keystroke only filters.
    const std::vector<int>& _sortedOrder() const;
    // Sends one change, then awaits the reload; false on a failure, logged
    // as "Erreur <step> : ...".
    QCoro::Task<bool> _change(const QString& method, const Json& params, const char* step);
    // Whether the daemon's task list holds no task `id` (false when the
    // list cannot be had).
    QCoro::Task<bool> _taskIsGone(const QString& id);
    // Deletes the task `id`; true when it is gone.
    QCoro::Task<bool> _deleteTask(const QString& id, QString* failure);
    void _loadReminderPrefs();
    bool _saveReminderPrefs(const QString& uid, const std::optional<QString>& taskId,
                            const QString& time);
    void _onAccountChanged();
    static QString _prefKey(const char* base, const QString& uid);

    QVariantList contactsForQml() const;
    QVariant filterStatusForQml() const;

    DaemonProvider& m_daemon;
    QList<CrmContact> m_contacts;
    std::vector<SearchKeys> m_keys;
    mutable std::vector<int> m_order;
    mutable QString m_orderKey; // the sort m_order follows; "" when stale
    QString m_searchQuery;
    std::optional<QString> m_filterStatus;
    QString m_sortOrder = QStringLiteral("name");
    std::optional<QString> m_reminderTaskId;
    QString m_reminderTime = QString::fromLatin1(kDefaultReminderTime);
    CrmContactModel m_filteredModel;
    AccountWatch m_account;
    ListRefresh m_list;
};
