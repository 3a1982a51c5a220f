#include "day_watch.h"

#include "core/clock.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QPointer>

DayWatch& DayWatch::instance()
{
    static QPointer<DayWatch> watch;
    if (!watch)
        watch = new DayWatch(QCoreApplication::instance());
    return *watch;
}

DayWatch::DayWatch(QObject* parent) : QObject(parent), m_today(Clock::now().date())
{
    // Coarse on purpose: a minute late after midnight is soon enough, and
    // a timer aimed at midnight would miss a clock set forward or a
    // machine waking up.
    m_timer.setInterval(Timing::scaled(kCheckPeriod));
    connect(&m_timer, &QTimer::timeout, this, &DayWatch::check);
    m_timer.start();
}

void DayWatch::check()
{
    const QDate today = Clock::now().date();
    if (today == m_today)
        return;
    m_today = today;
    Q_EMIT dayChanged();
}
