/*
 * Holds a picked day and the first day of the shown month, and derives the grid, the title and the
 * arrow states from them at each read. Setters and navigation emit changed() once both dates agree
 * with the range, so that QML reads everything again. Unix times become local dates on the way in
 * and local midnights on the way out.
 */
#include "calendar_month.h"

#include "core/clock.h"
#include "core/services/formats.h"

#include <QLocale>

CalendarMonth::CalendarMonth(QObject* parent) : QObject(parent)
{
    openOn(Clock::now().toSecsSinceEpoch());
}

void CalendarMonth::setMinimumDate(const QDate& date)
{
    if (!date.isValid() || date == m_minimum)
        return;
    m_minimum = date;
    keepSelectionInRange();
    // Emitted even when the selection stays put, since the enabled days and the arrows depend on
    // the bounds.
    Q_EMIT changed();
}

void CalendarMonth::setMaximumDate(const QDate& date)
{
    if (!date.isValid() || date == m_maximum)
        return;
    m_maximum = date;
    keepSelectionInRange();
    Q_EMIT changed();
}

QDate CalendarMonth::clamped(const QDate& day) const
{
    // With a range of 10 to 20 March, the 5th gives the 10th and the 25th gives the 20th.
    if (!day.isValid() || day < m_minimum)
        return m_minimum;
    // A last day before the first one leaves only the first.
    return day > m_maximum ? std::max(m_maximum, m_minimum) : day;
}

void CalendarMonth::keepSelectionInRange()
{
    // The range may be given after the picker was opened on a day: the day
    // shown and picked is then brought into the new range.
    const QDate day = clamped(m_selected);
    // A selection still in range leaves m_month alone, so a month reached by browsing stays shown.
    if (day == m_selected)
        return;
    m_selected = day;
    m_month = QDate(day.year(), day.month(), 1);
}

qint64 CalendarMonth::midnightUnix(const QDate& day)
{
    return day.startOfDay().toSecsSinceEpoch();
}

qint64 CalendarMonth::selectedUnix() const
{
    return midnightUnix(m_selected);
}

QString CalendarMonth::selectedText() const
{
    return Formats::date(m_selected.startOfDay());
}

QString CalendarMonth::title() const
{
    return QLocale().standaloneMonthName(m_month.month()) + QLatin1Char(' ') +
           QString::number(m_month.year());
}

QStringList CalendarMonth::weekdayLabels() const
{
    const QLocale locale;
    QStringList labels;
    const int first = int(locale.firstDayOfWeek());
    // Qt numbers Monday 1 to Sunday 7. With Sunday first, i = 0 gives 6 % 7 + 1 = 7 and i = 1
    // gives 7 % 7 + 1 = 1.
    for (int i = 0; i < 7; ++i)
        labels << locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::NarrowFormat);
    return labels;
}

QVariantList CalendarMonth::days() const
{
    const int first = int(QLocale().firstDayOfWeek());
    // The + 7 keeps the remainder from going negative. 1 January 2026 is a Thursday (4): with
    // Monday first the offset is 3 and the grid starts on 29 December, with Sunday first (7) it is
    // 4.
    const int offset = (m_month.dayOfWeek() - first + 7) % 7;
    const QDate start = m_month.addDays(-offset);
    const QDate today = Clock::now().date();
    QVariantList out;
    out.reserve(42);
    // At most 6 leading days and 31 days of the month make 37, so 42 cells hold any month.
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        out.append(QVariantMap{{QStringLiteral("day"), day.day()},
                               {QStringLiteral("inMonth"), day.month() == m_month.month()},
                               {QStringLiteral("enabled"), day >= m_minimum && day <= m_maximum},
                               {QStringLiteral("selected"), day == m_selected},
                               {QStringLiteral("today"), day == today},
                               {QStringLiteral("unix"), midnightUnix(day)}});
    }
    return out;
}

bool CalendarMonth::canGoBack() const
{
    return m_month > QDate(m_minimum.year(), m_minimum.month(), 1);
}

bool CalendarMonth::canGoForward() const
{
    return m_month < QDate(m_maximum.year(), m_maximum.month(), 1);
}

void CalendarMonth::openOn(qint64 unixSeconds)
{
    m_selected = clamped(QDateTime::fromSecsSinceEpoch(unixSeconds).date());
    m_month = QDate(m_selected.year(), m_selected.month(), 1);
    Q_EMIT changed();
}

void CalendarMonth::select(qint64 unixSeconds)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(unixSeconds).date();
    if (!day.isValid() || day < m_minimum || day > m_maximum)
        return;
    // m_month is left as it is, so picking a day of a neighbouring month does not turn the page.
    m_selected = day;
    Q_EMIT changed();
}

void CalendarMonth::setRangeUnix(qint64 firstUnixSeconds, qint64 lastUnixSeconds)
{
    // Between the two calls the new first day may lie after the old last day; clamped() then
    // settles on the first day.
    setMinimumDate(QDateTime::fromSecsSinceEpoch(firstUnixSeconds).date());
    setMaximumDate(QDateTime::fromSecsSinceEpoch(lastUnixSeconds).date());
}

void CalendarMonth::goBack()
{
    if (!canGoBack())
        return;
    m_month = m_month.addMonths(-1);
    Q_EMIT changed();
}

void CalendarMonth::goForward()
{
    if (!canGoForward())
        return;
    m_month = m_month.addMonths(1);
    Q_EMIT changed();
}
