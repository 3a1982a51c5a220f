#pragma once
// Tells when the local calendar day of Clock::now() changes (midnight, or
// the clock or the zone moved), so that what was computed "for today"
// (overdue follow-ups, the current month of a chart) is computed again.
// One watch for the whole program, looking once a minute.

#include <QDate>
#include <QObject>
#include <QTimer>
#include <chrono>

class DayWatch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCheckPeriod{60'000};

    // Made on first use, owned by the application object.
    static DayWatch& instance();

    QDate today() const { return m_today; }
    // Compares the day now with the last one seen and tells when it
    // changed (the watch's timer calls it; a test that moved the clock
    // may too).
    void check();

Q_SIGNALS:
    void dayChanged();

private:
    explicit DayWatch(QObject* parent);

    QTimer m_timer;
    QDate m_today;
};
