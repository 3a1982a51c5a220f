/*
 * Turns the holders' records into the dashboard's figures, lists and short texts without keeping
 * any state. Functions that depend on time take "now" as an argument, and month limits are
 * computed in its time zone. Months are half-open spans of Unix seconds, so a document dated
 * exactly at a month's start belongs to that month alone. revenueMonths() feeds revenueChart(),
 * which relies on its totals being finite.
 */
#include "home_dashboard.h"

#include "core/services/formats.h"

#include <QTimeZone>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

QString localPartOf(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

// The first character, whole when it is a surrogate pair.
QString firstCharacter(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

// A session's number member (absent or of another kind: 0).
qint64 numberOf(const Json& session, const char* key)
{
    const auto it = session.find(key);
    if (it == session.end() || !it->is_number())
        return 0;
    // Read as a double first, because a number from outside may be fractional or too large for
    // qint64, and converting such a value directly is undefined.
    const double v = it->get<double>();
    if (!std::isfinite(v))
        return 0;
    // Half the range is used because double(LLONG_MAX) rounds up to 2^63, one more than qint64 can
    // hold.
    return qint64(std::clamp(v, double(LLONG_MIN / 2), double(LLONG_MAX / 2)));
}

} // namespace

QString HomeDashboard::firstName(const QString& userName, const QString& email)
{
    if (!userName.isEmpty())
        return userName;
    const QString local = localPartOf(email);
    if (local.isEmpty())
        return QStringLiteral("vous");
    const QString first = firstCharacter(local);
    // Upper-casing can change the length of a text, so the rest is cut by the size of the original
    // character, not of the upper-cased one.
    return first.toUpper() + local.mid(first.size());
}

QString HomeDashboard::initials(const QString& userName, const QString& email)
{
    QString name = userName;
    if (name.isEmpty())
        name = localPartOf(email);
    // simplified() turns tabs and repeated spaces into single ones, so "ab  cd ef" gives "AC". An
    // e-mail part such as "ab.cd" has no space, counts as one word and gives "A".
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2)
        return (firstCharacter(words[0]) + firstCharacter(words[1])).toUpper();
    if (words.isEmpty())
        return QStringLiteral("?");
    return firstCharacter(words[0]).toUpper();
}

QString HomeDashboard::contactInitials(const CrmContact& contact)
{
    // A contact with just one of the two names gets a single letter; the company is used when both
    // are empty.
    const QString letters = firstCharacter(contact.firstName()) + firstCharacter(contact.lastName());
    if (!letters.isEmpty())
        return letters.toUpper();
    const QString company = firstCharacter(contact.company());
    return company.isEmpty() ? QStringLiteral("?") : company.toUpper();
}

QString HomeDashboard::relativeTime(qint64 t, const QDateTime& now)
{
    if (t < 1)
        return QString();
    // Ages are whole units of elapsed time, not calendar days: 119 s is 1 minute and still "À
    // l'instant", 120 s is "Il y a 2 min", and anything from 24 to under 48 hours is "Hier". A
    // time in the future gives a negative age and so also reads "À l'instant".
    const qint64 elapsed = now.toSecsSinceEpoch() - t;
    const qint64 minutes = elapsed / 60;
    if (minutes < 2)
        return QStringLiteral("À l'instant");
    if (minutes < 60)
        return QStringLiteral("Il y a %1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("Il y a %1 h").arg(hours);
    const qint64 days = hours / 24;
    if (days == 1)
        return QStringLiteral("Hier");
    if (days < 7)
        return QStringLiteral("Il y a %1 jours").arg(days);
    // Checked before formatting, so a time that Formats does not accept gives an empty text
    // instead of a date.
    if (!Formats::isShowableUnix(t))
        return QString();
    return Formats::date(QDateTime::fromSecsSinceEpoch(t, now.timeZone()));
}

HomeDashboard::Indicators HomeDashboard::indicators(const QList<DevisDocument>& documents,
                                                    const TresorerieStats& stats,
                                                    const QDateTime& now)
{
    Indicators k;
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const QDate today = now.date();
    // The current month as a span of Unix seconds in the local zone, so
    // that no document's date needs a conversion of its own.
    const QDate first(today.year(), today.month(), 1);
    const qint64 monthStart = first.startOfDay(now.timeZone()).toSecsSinceEpoch();
    const qint64 monthEnd = first.addMonths(1).startOfDay(now.timeZone()).toSecsSinceEpoch();
    for (const DevisDocument& d : documents) {
        // The branches exclude each other, so a document counts in at most one indicator. A paid
        // invoice from another month stops at this branch and adds nothing.
        if (d.isPaidFacture()) {
            if (d.dateUnix() >= monthStart && d.dateUnix() < monthEnd)
                k.monthRevenue += d.totalTtc();
        } else if (d.isUnpaidOverdueFactureAt(nowMs)) {
            ++k.overdue;
            k.overdueAmount += d.totalTtc();
        } else if (d.isPendingQuote()) {
            ++k.quotesSent;
            k.quotesSentAmount += d.totalTtc();
        }
    }
    k.solde = stats.solde();
    k.soldePositive = k.solde >= 0; // NaN compares false: negative
    return k;
}

HomeDashboard::RevenueMonths HomeDashboard::revenueMonths(const QList<DevisDocument>& documents,
                                                          const QDateTime& now)
{
    RevenueMonths r;
    const QDate current(now.date().year(), now.date().month(), 1);
    // Seven bounds delimit six months, so totals[i] covers bounds[i] up to but not including
    // bounds[i + 1].
    QList<qint64> bounds; // the start of each month, then the end of the last
    for (int n = 5; n >= 0; --n) {
        const QDate month = current.addMonths(-n);
        r.months.append(month);
        r.totals.append(0);
        bounds.append(month.startOfDay(now.timeZone()).toSecsSinceEpoch());
    }
    bounds.append(current.addMonths(1).startOfDay(now.timeZone()).toSecsSinceEpoch());
    for (const DevisDocument& d : documents) {
        if (!d.isPaidFacture())
            continue;
        const qint64 at = d.dateUnix();
        if (at < bounds.first() || at >= bounds.last())
            continue;
        // upper_bound finds the first bound strictly after the date, and the month is the one
        // before it. A date equal to bounds[2] finds index 3 and lands in totals[2]. The range
        // check above keeps the found index between 1 and 6, so the subtraction never leaves the
        // list.
        const auto upper = std::upper_bound(bounds.cbegin(), bounds.cend(), at);
        r.totals[qsizetype(upper - bounds.cbegin()) - 1] += d.totalTtc();
    }
    // Totals past the range of numbers (huge amounts from outside) are
    // dropped: the chart draws no infinite bar.
    for (double& total : r.totals) {
        if (!std::isfinite(total))
            total = 0;
        // Taken after the reset, so an infinite total cannot become the maximum and flatten the
        // other bars.
        r.max = std::max(r.max, total);
    }
    return r;
}

ChartData HomeDashboard::revenueChart(const RevenueMonths& months)
{
    QStringList labels;
    for (const QDate& month : months.months)
        labels.append(Formats::monthAbbrevFr(month.month()));
    ChartData::Scale scale;
    // With a largest total of 1000 the top is 1250 and the step 334, which puts lines at 0, 334,
    // 668 and 1002. The minimum step of 1 matters for totals below 1. Without a positive maximum
    // the scale keeps its defaults.
    if (months.max > 0 && std::isfinite(months.max)) {
        // 1.25 × a total near the largest number is past it: the kit keeps
        // its top at the largest.
        scale.top = months.max * 1.25;
        scale.step = std::max(1.0, std::ceil(months.max / 3));
    }
    scale.axisText = Formats::compactWholeMoneyFr;
    return ChartData::of(labels, {{QStringLiteral("CA"), months.totals}},
                         Formats::compactWholeMoneyFr, scale);
}

QList<const CrmContact*> HomeDashboard::urgentFollowups(const QList<CrmContact>& contacts,
                                                        const QDateTime& now)
{
    // The limit is exclusive and has no lower counterpart, which is how overdue follow-ups stay in
    // the list.
    const qint64 limit = now.toSecsSinceEpoch() + 48 * 3600;
    QList<const CrmContact*> due;
    for (const CrmContact& c : contacts) {
        if (c.nextFollowupUnix() && *c.nextFollowupUnix() < limit)
            due.append(&c);
    }
    // Both dates can be dereferenced because the loop above kept no contact without one. Equal
    // dates keep the order of the input.
    std::stable_sort(due.begin(), due.end(), [](const CrmContact* a, const CrmContact* b) {
        return *a->nextFollowupUnix() < *b->nextFollowupUnix();
    });
    return due;
}

QList<ScheduledTask> HomeDashboard::upcomingTasks(const QList<ScheduledTask>& tasks)
{
    QList<ScheduledTask> enabled;
    for (const ScheduledTask& t : tasks) {
        if (t.enabled())
            enabled.append(t);
    }
    // A missing next run is replaced by 2147483647, a time late enough to sort after the real
    // ones.
    const auto next = [](const ScheduledTask& t) { return t.nextRunUnix().value_or(INT_MAX); };
    std::stable_sort(enabled.begin(), enabled.end(),
                     [&](const ScheduledTask& a, const ScheduledTask& b) { return next(a) < next(b); });
    return enabled;
}

std::vector<Json> HomeDashboard::recentSessions(const std::vector<Json>& sessions)
{
    std::vector<Json> sorted;
    for (const Json& s : sessions) {
        if (s.is_object())
            sorted.push_back(s);
    }
    // A session whose "updated_at" is missing or not a number compares as 0, so it falls behind
    // the dated ones.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return numberOf(a, "updated_at") > numberOf(b, "updated_at");
    });
    std::vector<Json> kept;
    for (const Json& s : sorted) {
        if (numberOf(s, "message_count") > 0)
            kept.push_back(s);
        // The list is already newest first, so the search can end at the third match.
        if (kept.size() == 3)
            break;
    }
    return kept;
}

QString HomeDashboard::filesCount(qsizetype count)
{
    // Zero takes the plural here, "0 fichiers", unlike in moreLine().
    return QStringLiteral("%1 fichier%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString HomeDashboard::moreLine(qsizetype beyond, const QString& word)
{
    // The word and its suffix are filled in by one arg() call, so a percent sign inside the word
    // is not taken for a placeholder.
    return QStringLiteral("+ %1 %2%3…").arg(beyond).arg(word, beyond >= 2 ? QStringLiteral("s") : QString());
}

HomeDashboard::FileIcon HomeDashboard::fileIcon(const QString& iconType)
{
    if (iconType == QLatin1String("html"))
        return {QStringLiteral("language"), QColor(0x4C, 0xAF, 0x50)};
    if (iconType == QLatin1String("json"))
        return {QStringLiteral("data_object"), QColor(0x21, 0x96, 0xF3)};
    if (iconType == QLatin1String("markdown"))
        return {QStringLiteral("article"), QColor(0x9C, 0x27, 0xB0)};
    if (iconType == QLatin1String("csv"))
        return {QStringLiteral("table_chart"), QColor(0x00, 0xBC, 0xD4)};
    return {QStringLiteral("description"), QColor(0x78, 0x90, 0x9C)};
}
