/*
 * Answers the scheduler methods from a JSON array of tasks. Requests enter through handle, which
 * checks the parameters before it changes the array. A listing sends copies completed by
 * withTimes, whose label and next run are worked out from the schedule string on each call and not
 * stored, so they follow an edited schedule and the clock. The constructor needs a callable m_now
 * before it seeds the samples, since add reads it to date their last run.
 */
#include "task_store.h"

#include "core/models/schedule_string.h"
#include "core/services/formats.h"
#include "support/daemon_peer.h"

#include <QRegularExpression>

namespace {

const QString kUnknown = QStringLiteral("Tâche introuvable");
const QString kNoId = QStringLiteral("Paramètre \"id\" manquant");

// Picks the largest unit that divides evenly: 120 gives "Toutes les 2 heures", 90 stays "Toutes
// les 90 minutes". 60 is tested first because it is also a multiple of 60 and would otherwise read
// "Toutes les 1 heures".
QString intervalLabel(int minutes)
{
    if (minutes == 60)
        return QStringLiteral("Toutes les heures");
    if (minutes % 60 == 0)
        return QStringLiteral("Toutes les %1 heures").arg(minutes / 60);
    return QStringLiteral("Toutes les %1 minutes").arg(minutes);
}

} // namespace

TaskStore::TaskStore(std::function<QDateTime()> now) : m_now(std::move(now))
{
    // Calling an empty std::function throws, so the fallback has to be in place before the first
    // add below.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    add("Résumé quotidien",
        "Liste mes rendez-vous du jour et envoie-moi un résumé avec les adresses des chantiers.",
        "daily@08:00", true, 26 * 3600);
    add("Relance des factures impayées",
        "Repère les factures en retard de plus de 30 jours et prépare un e-mail de relance pour "
        "chaque client.",
        "days@lundi,jeudi@09:30", true, 3 * 86400);
    add("Surveillance de la boîte de réception",
        "Signale-moi les e-mails urgents des clients et des fournisseurs.", "interval@60", true,
        20 * 60);
    add("Veille des appels d'offres",
        "Cherche les nouveaux appels d'offres de menuiserie dans le Rhône et résume-les en cinq "
        "lignes.",
        "days@lundi,mardi,mercredi,jeudi,vendredi@07:00", false, 15 * 86400);
    add("Point trésorerie de la semaine",
        "Fais le point sur les encaissements de la semaine et les factures attendues la semaine "
        "prochaine.",
        "days@samedi@10:00", true, std::nullopt);
}

void TaskStore::add(const char* name, const char* prompt, const char* schedule, bool enabled,
                    std::optional<qint64> lastRunAgoSeconds)
{
    Json task{{"id", "task_" + std::to_string(m_nextId++)},
              {"name", name},
              {"prompt", prompt},
              {"schedule", schedule},
              {"enabled", enabled}};
    // A task without a past run, such as the last sample, has no "last_run_unix" key at all rather
    // than a zero.
    if (lastRunAgoSeconds)
        task["last_run_unix"] = m_now().toSecsSinceEpoch() - *lastRunAgoSeconds;
    m_tasks.push_back(std::move(task));
}

// Accepts "hourly" and three patterns. Hours and minutes need two digits, so "daily@08:00" passes
// and "daily@8:00" does not. An interval runs from 1 to 99999 minutes without a leading zero,
// which keeps "interval@0" out.
bool TaskStore::isValidSchedule(const QString& schedule)
{
    static const QRegularExpression daily(QStringLiteral("^daily@([01]\\d|2[0-3]):[0-5]\\d$"));
    static const QRegularExpression days(
        QStringLiteral("^days@([a-z,]+)@([01]\\d|2[0-3]):[0-5]\\d$"));
    static const QRegularExpression interval(QStringLiteral("^interval@[1-9]\\d{0,4}$"));
    if (schedule == QLatin1String("hourly") || daily.match(schedule).hasMatch() ||
        interval.match(schedule).hasMatch())
        return true;
    const auto m = days.match(schedule);
    if (!m.hasMatch())
        return false;
    // The pattern proves just the shape of the day list; each name still has to be a known day, so
    // one misspelt day refuses the whole schedule.
    const QStringList names = m.captured(1).split(QLatin1Char(','));
    return std::all_of(names.begin(), names.end(),
                       [](const QString& n) { return Schedule::isKnownDay(n); });
}

QString TaskStore::labelOf(const QString& schedule)
{
    const ParsedSchedule s = Schedule::_parseScheduleString(schedule);
    const QString at = QStringLiteral(" à ") + Formats::hourMinute(QTime(s.hour, s.minute));
    switch (s.type) {
    case ScheduleType::daily:
        return QStringLiteral("Tous les jours") + at;
    case ScheduleType::interval:
        return intervalLabel(s.intervalMin);
    case ScheduleType::specificDays:
        break;
    }
    // Rebuilding the list from allDays puts the days in that fixed order and drops duplicates. The
    // comparisons below depend on it, as list equality is sensitive to order.
    QStringList inWeekOrder;
    for (const QString& day : Schedule::allDays()) {
        if (s.days.contains(day))
            inWeekOrder << day;
    }
    if (inWeekOrder == Schedule::workingDays())
        return QStringLiteral("Du lundi au vendredi") + at;
    if (inWeekOrder == Schedule::weekendDays())
        return QStringLiteral("Le week-end") + at;
    if (inWeekOrder.size() == 1)
        return QStringLiteral("Chaque ") + inWeekOrder.first() + at;
    // Taking the last day off leaves the others for the commas: lundi, mardi and jeudi become
    // "Chaque lundi, mardi et jeudi". takeLast needs a non-empty list, so at least one day of the
    // schedule must be in allDays.
    const QString last = inWeekOrder.takeLast();
    return QStringLiteral("Chaque ") + inWeekOrder.join(QStringLiteral(", ")) +
           QStringLiteral(" et ") + last + at;
}

// An interval counts from `now`, not from the last run. For the other types the search tries each
// date in turn and returns an invalid QDateTime when no day fits, which callers must check.
QDateTime TaskStore::nextRunAfter(const QString& schedule, const QDateTime& now)
{
    const ParsedSchedule s = Schedule::_parseScheduleString(schedule);
    if (s.type == ScheduleType::interval)
        return now.addSecs(qint64(s.intervalMin) * 60);
    const QTime time(s.hour, s.minute);
    // Eight dates are tried, today and the same weekday next week included. For "days@lundi@09:30"
    // asked on a Monday at 10:00, today's 09:30 has passed and the match comes at ahead = 7. The
    // strict comparison also moves a run due exactly now to the next fitting day.
    for (int ahead = 0; ahead <= 7; ++ahead) {
        const QDate date = now.date().addDays(ahead);
        const bool dayFits =
            s.type == ScheduleType::daily || s.days.contains(Schedule::dayName(date.dayOfWeek()));
        const QDateTime at(date, time);
        if (dayFits && at > now)
            return at;
    }
    return {};
}

Json TaskStore::withTimes(const Json& task) const
{
    Json out = task;
    const QString schedule = fromStd(task["schedule"].get<std::string>());
    out["schedule_label"] = toStd(labelOf(schedule));
    const QDateTime next = nextRunAfter(schedule, m_now());
    // A disabled task keeps its label but gets no "next_run_unix".
    if (task["enabled"].get<bool>() && next.isValid())
        out["next_run_unix"] = next.toSecsSinceEpoch();
    return out;
}

void TaskStore::install(DaemonPeer& peer)
{
    installStore(
        peer,
        {"scheduler.list", "scheduler.create", "scheduler.update", "scheduler.delete",
         "scheduler.toggle"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

// The pointer refers to an element inside m_tasks, so adding or erasing a task makes it unusable.
Json* TaskStore::find(const std::string& id)
{
    for (Json& task : m_tasks) {
        if (task["id"] == id)
            return &task;
    }
    return nullptr;
}

TaskStore::Outcome TaskStore::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("scheduler.list")) {
        Json list = Json::array();
        for (const Json& task : m_tasks)
            list.push_back(withTimes(task));
        return {Json{{"tasks", list}}, {}};
    }
    // Create and update share these checks, which run before the id is looked at: an update with a
    // bad schedule is refused for the schedule even if its task does not exist. The prompt may be
    // empty but must be present.
    const bool create = method == QLatin1String("scheduler.create");
    if (create || method == QLatin1String("scheduler.update")) {
        const auto name = textParam(params, "name");
        const auto prompt = textParam(params, "prompt");
        const auto schedule = textParam(params, "schedule");
        if (!name || name->empty() || !prompt || !schedule)
            return {Json::object(),
                    QStringLiteral("Paramètres invalides : name, prompt et schedule attendus")};
        if (!isValidSchedule(fromStd(*schedule)))
            return {Json::object(), QStringLiteral("Planning invalide : ") + fromStd(*schedule)};
        if (create) {
            // The counter only goes up, so the id of a deleted task is not given out again. The
            // five samples take task_1 to task_5, and the first created task becomes task_6.
            const std::string id = "task_" + std::to_string(m_nextId++);
            m_tasks.push_back(Json{{"id", id},
                                   {"name", *name},
                                   {"prompt", *prompt},
                                   {"schedule", *schedule},
                                   {"enabled", true}});
            return {Json{{"id", id}}, {}};
        }
    }

    const QString id = JsonUtil::textOr(params, "id");
    if (id.isEmpty())
        return {Json::object(), kNoId};
    Json* task = find(toStd(id));
    if (!task)
        return {Json::object(), kUnknown};
    // The three parameters were checked above, so they can be copied as they are. "enabled" and
    // "last_run_unix" keep their values.
    if (method == QLatin1String("scheduler.update")) {
        (*task)["name"] = params["name"];
        (*task)["prompt"] = params["prompt"];
        (*task)["schedule"] = params["schedule"];
    } else if (method == QLatin1String("scheduler.toggle")) {
        // The wanted state comes from the request instead of being flipped here, so repeating the
        // same request changes nothing.
        const auto enabled = params.find("enabled");
        if (enabled == params.end() || !enabled->is_boolean())
            return {Json::object(), QStringLiteral("Paramètre \"enabled\" manquant")};
        (*task)["enabled"] = enabled->get<bool>();
    } else if (method == QLatin1String("scheduler.delete")) {
        for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if ((*it)["id"] == toStd(id)) {
                // Erasing invalidates both the iterator and `task`, hence the immediate break.
                m_tasks.erase(it);
                break;
            }
        }
    } else {
        return {Json::object(), QStringLiteral("Méthode inconnue")};
    }
    return {Json::object(), {}};
}
