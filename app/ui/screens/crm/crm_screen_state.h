#pragma once
// What the CRM screen does besides showing CrmProvider's state: which view
// it shows (list, board or charts), the statistics over all contacts, the
// deletion of a swiped contact and the daily reminder card's actions.
//
// A swiped contact stays in the list, marked as being deleted, until the
// daemon confirmed the deletion (the reload then takes it away); a failed
// deletion gives the row back and says so. Every reminder action that
// fails is reported (switching on, switching off, a new time). The screen
// owns it: results that come back after the screen closed are dropped.

#include "crm_look.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

class CrmProvider;

class CrmScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "list", "kanban" or "charts".
    Q_PROPERTY(QString viewMode READ viewMode NOTIFY viewModeChanged)
    // Whether the holder has any contact at all (whatever the search).
    Q_PROPERTY(bool hasContacts READ hasContacts NOTIFY statsChanged)
    Q_PROPERTY(QVariantList statChips READ statChips NOTIFY statsChanged)
    // True while the reminder is being switched or moved.
    Q_PROPERTY(bool reminderBusy READ reminderBusy NOTIFY busyChanged)
    // The contacts whose deletion is under way.
    Q_PROPERTY(QStringList deletingIds READ deletingIds NOTIFY deletingChanged)
public:
    static constexpr int kMessageMs = 4000;

    // On the registry's holder.
    explicit CrmScreenState(QObject* parent = nullptr);
    CrmScreenState(CrmProvider* crm, QObject* parent);

    const QString& viewMode() const { return m_viewMode; }
    // "Statistiques": to the charts, or from them back to the list.
    Q_INVOKABLE void toggleCharts();
    // The board/list switch (absent in the charts view).
    Q_INVOKABLE void toggleBoard();

    bool hasContacts() const { return m_hasContacts; }
    QVariantList statChips() const { return m_statChips; }

    bool reminderBusy() const { return m_busy; }
    // The hour and minute where the time picker opens for a reminder time
    // text: {hour, minute}, 8 and 30 for the parts that are not integers.
    Q_INVOKABLE static QVariantMap timeParts(const QString& time);
    // "07:05"
    Q_INVOKABLE static QString timeText(int hour, int minute);
    Q_INVOKABLE void enableReminder(const QString& time);
    Q_INVOKABLE void changeReminderTime(const QString& time);
    Q_INVOKABLE void disableReminder();

    const QStringList& deletingIds() const { return m_deleting; }
    // After the confirmation: deletes the contact through the holder.
    Q_INVOKABLE void deleteContact(const QString& id);

Q_SIGNALS:
    void viewModeChanged();
    void statsChanged();
    void busyChanged();
    void deletingChanged();
    // A message for the snack bar; tone "" or "error".
    void message(const QString& text, const QString& tone, int durationMs);

private:
    enum class ReminderStep { enable, change, disable };
    void refreshStats();
    void setBusy(bool busy);
    QCoro::Task<> _reminder(ReminderStep step, QString time);
    QCoro::Task<> _delete(QString id);

    QPointer<CrmProvider> m_crm;
    QString m_viewMode = QStringLiteral("list");
    // The holder's list the statistics were counted on (shared, not copied).
    QList<CrmContact> m_counted;
    bool m_countedOnce = false;
    bool m_hasContacts = false;
    QVariantList m_statChips;
    bool m_busy = false;
    QStringList m_deleting;
};
