#pragma once
// The state of the scheduler's create and edit dialogs: the name, the
// instruction and the schedule being edited (type, time, days, interval),
// its schedule string, the validity that enables the confirm button, and
// the submission to SchedulerProvider. Lives with its dialog: a result that
// comes back after the dialog closed is dropped.

#include "core/models/schedule_string.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

class TaskEditor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Empty while creating a task; the edited task's id otherwise.
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt WRITE setPrompt NOTIFY changed)
    // 0 daily, 1 chosen days, 2 interval (the order of the selector).
    Q_PROPERTY(int type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY changed)
    Q_PROPERTY(int minuteIndex READ minuteIndex WRITE setMinuteIndex NOTIFY changed)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY changed)
    Q_PROPERTY(QStringList days READ days NOTIFY changed)
    Q_PROPERTY(bool noDaySelected READ noDaySelected NOTIFY changed)
    Q_PROPERTY(bool valid READ isValid NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString scheduleString READ scheduleString NOTIFY changed)
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    Q_PROPERTY(QStringList minuteLabels READ minuteLabels CONSTANT)
    Q_PROPERTY(QStringList intervalLabels READ intervalLabels CONSTANT)
    // [{"name": "lundi", "label": "Lun"}, ...] in week order.
    Q_PROPERTY(QVariantList weekDays READ weekDays CONSTANT)
public:
    explicit TaskEditor(QObject* parent = nullptr);

    const QString& taskId() const { return m_taskId; }
    void setTaskId(const QString& id);
    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    int type() const { return int(m_schedule.type); }
    void setType(int type);
    int hour() const { return m_schedule.hour; }
    void setHour(int hour);
    int minute() const { return m_schedule.minute; }
    int minuteIndex() const;
    void setMinuteIndex(int index);
    int intervalMin() const { return m_schedule.intervalMin; }
    int intervalIndex() const;
    void setIntervalIndex(int index);
    const QStringList& days() const { return m_schedule.days; }
    bool noDaySelected() const;
    bool isValid() const;
    bool saving() const { return m_saving; }
    QString scheduleString() const { return Schedule::write(m_schedule); }

    static QStringList hourLabels();
    static QStringList minuteLabels();
    static QStringList intervalLabels();
    static QVariantList weekDays();

    // Opens the editor on a stored schedule string. An hour out of 0–23 is
    // brought into range so that the hour list can show it.
    Q_INVOKABLE void load(const QString& schedule);
    // Adds or removes a day; the last weekday of the set stays.
    Q_INVOKABLE void setDaySelected(const QString& day, bool selected);
    Q_INVOKABLE void chooseWorkingDays();
    Q_INVOKABLE void chooseWeekend();
    Q_INVOKABLE void chooseAllDays();

    // Sends the task (trimmed name and instruction) when valid and not
    // already saving; finished() tells the outcome with the text to show.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void changed();
    void finished(bool saved, const QString& message);

private:
    QCoro::Task<> _submit();
    int knownDayCount() const;

    QString m_taskId;
    QString m_name;
    QString m_prompt;
    ParsedSchedule m_schedule;
    bool m_saving = false;
};
