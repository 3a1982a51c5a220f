/*
 * Holds one ParsedSchedule plus the name, prompt and task id, and turns them into a create or
 * update call. Setters write into m_schedule and emit changed(), the single notify signal, so a
 * binding on validity or on the schedule string is refreshed by an edit to another field. List
 * positions are translated to minutes and intervals through the step arrays of Schedule. submit()
 * checks validity and starts the coroutine _submit(), which snapshots the fields, waits for
 * SchedulerProvider and reports through finished(). An empty task id selects creation.
 */
#include "task_editor.h"

#include "core/providers/holder_registry.h"
#include "core/providers/scheduler_provider.h"

#include <QPointer>
#include <algorithm>

namespace {

// Pads to at least two digits in base 10: 7 gives "07" and 45 stays "45".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Position of value in steps, or 0 when it is not there, so a stored value outside the list shows
// as the first entry. The schedule itself keeps its own value until an index setter is called.
template <std::size_t N> int indexIn(const std::array<int, N>& steps, int value)
{
    const auto it = std::find(steps.begin(), steps.end(), value);
    return it == steps.end() ? 0 : int(it - steps.begin());
}

} // namespace

TaskEditor::TaskEditor(QObject* parent) : QObject(parent) {}

void TaskEditor::setTaskId(const QString& id)
{
    m_taskId = id;
    Q_EMIT changed();
}

void TaskEditor::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void TaskEditor::setPrompt(const QString& prompt)
{
    if (prompt == m_prompt)
        return;
    m_prompt = prompt;
    Q_EMIT changed();
}

// The upper bound relies on interval being the last enumerator: with values 0 to 2, both -1 and 3
// are ignored. Hour, minute, days and interval are left alone, so switching type back and forth
// loses nothing.
void TaskEditor::setType(int type)
{
    if (type < 0 || type > int(ScheduleType::interval) || type == this->type())
        return;
    m_schedule.type = ScheduleType(type);
    Q_EMIT changed();
}

// Out-of-range hours are clamped rather than refused: 27 becomes 23 and -1 becomes 0.
void TaskEditor::setHour(int hour)
{
    m_schedule.hour = std::clamp(hour, 0, 23);
    Q_EMIT changed();
}

int TaskEditor::minuteIndex() const
{
    return indexIn(Schedule::kMinuteSteps, m_schedule.minute);
}

void TaskEditor::setMinuteIndex(int index)
{
    if (index < 0 || index >= int(Schedule::kMinuteSteps.size()))
        return;
    m_schedule.minute = Schedule::kMinuteSteps[std::size_t(index)];
    Q_EMIT changed();
}

int TaskEditor::intervalIndex() const
{
    return indexIn(Schedule::kIntervalSteps, m_schedule.intervalMin);
}

void TaskEditor::setIntervalIndex(int index)
{
    if (index < 0 || index >= int(Schedule::kIntervalSteps.size()))
        return;
    m_schedule.intervalMin = Schedule::kIntervalSteps[std::size_t(index)];
    Q_EMIT changed();
}

// Counts only the names Schedule recognises, because a loaded list may hold others that must not
// pass for a selected day.
int TaskEditor::knownDayCount() const
{
    return int(std::count_if(m_schedule.days.begin(), m_schedule.days.end(),
                             [](const QString& d) { return Schedule::isKnownDay(d); }));
}

bool TaskEditor::noDaySelected() const
{
    return knownDayCount() == 0;
}

bool TaskEditor::isValid() const
{
    // Text made only of blanks counts as empty, in line with the trimming done in _submit().
    if (m_name.trimmed().isEmpty() || m_prompt.trimmed().isEmpty())
        return false;
    // A set of unknown names would be written as no day at all.
    return m_schedule.type != ScheduleType::specificDays || !noDaySelected();
}

QStringList TaskEditor::hourLabels()
{
    QStringList labels;
    for (int h = 0; h < 24; ++h)
        labels << twoDigits(h) + QStringLiteral(" h");
    return labels;
}

QStringList TaskEditor::minuteLabels()
{
    QStringList labels;
    for (int m : Schedule::kMinuteSteps)
        labels << twoDigits(m) + QStringLiteral(" min");
    return labels;
}

// Written by hand, unlike the minute labels: order and count must follow Schedule::kIntervalSteps,
// since the selected position is used directly as an index into that array.
QStringList TaskEditor::intervalLabels()
{
    return {QStringLiteral("15 minutes"), QStringLiteral("30 minutes"), QStringLiteral("1 heure"),
            QStringLiteral("2 heures"),   QStringLiteral("4 heures"),   QStringLiteral("6 heures"),
            QStringLiteral("12 heures")};
}

QVariantList TaskEditor::weekDays()
{
    QVariantList days;
    for (const Schedule::WeekDay& day : Schedule::week())
        days << QVariantMap{{QStringLiteral("name"), day.fullName},
                            {QStringLiteral("label"), day.shortLabel}};
    return days;
}

void TaskEditor::load(const QString& schedule)
{
    m_schedule = Schedule::_parseScheduleString(schedule);
    m_schedule.hour = std::clamp(m_schedule.hour, 0, 23);
    Q_EMIT changed();
}

void TaskEditor::setDaySelected(const QString& day, bool selected)
{
    if (!Schedule::isKnownDay(day))
        return;
    if (selected && !m_schedule.days.contains(day)) {
        m_schedule.days << day;
    } else if (!selected && m_schedule.days.contains(day)) {
        // Refuses to remove the last recognised day. With two known days the first removal passes;
        // the second finds a count of 1 and returns without a signal. An unknown name beside the
        // last day does not help, as it is not counted.
        if (knownDayCount() <= 1)
            return;
        m_schedule.days.removeAll(day);
    } else {
        return;
    }
    Q_EMIT changed();
}

void TaskEditor::chooseWorkingDays()
{
    m_schedule.days = Schedule::workingDays();
    Q_EMIT changed();
}

void TaskEditor::chooseWeekend()
{
    m_schedule.days = Schedule::weekendDays();
    Q_EMIT changed();
}

// Appends the missing days instead of replacing the list as the two presets above do, so existing
// entries keep their place.
void TaskEditor::chooseAllDays()
{
    for (const QString& day : Schedule::allDays()) {
        if (!m_schedule.days.contains(day))
            m_schedule.days << day;
    }
    Q_EMIT changed();
}

void TaskEditor::submit()
{
    if (!isValid() || m_saving)
        return;
    _submit();
}

// QCoro starts the body at once, so m_saving is already set when control returns to submit(), and
// a second click is turned away there.
QCoro::Task<> TaskEditor::_submit()
{
    QPointer<TaskEditor> self(this);
    m_saving = true;
    Q_EMIT changed();
    // Copies taken before the first suspension: edits made while the request runs change neither
    // what is sent nor the name shown in the final message.
    const QString id = m_taskId;
    const QString name = m_name.trimmed();
    const QString prompt = m_prompt.trimmed();
    const QString schedule = scheduleString();
    const bool creating = id.isEmpty();

    SchedulerProvider& scheduler = HolderRegistry::instance().scheduler();
    bool saved = false;
    if (creating)
        saved = co_await scheduler.createTask(name, prompt, schedule);
    else
        saved = co_await scheduler.updateTask(id, name, prompt, schedule);
    // The dialog may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!self)
        co_return;
    // Saving ends before finished() is emitted, so its handlers see an editor that is no longer
    // busy.
    m_saving = false;
    Q_EMIT changed();
    if (saved) {
        Q_EMIT finished(true, creating
                                  ? QStringLiteral("Automatisation « %1 » créée.").arg(name)
                                  : QStringLiteral("Automatisation « %1 » mise à jour.").arg(name));
    } else {
        Q_EMIT finished(
            false, creating ? QStringLiteral("Erreur lors de la création. Daemon connecté ?")
                            : QStringLiteral("Erreur lors de la mise à jour. Daemon connecté ?"));
    }
}
