#pragma once
// The month that the kit's date picker shows: six weeks of days from the
// locale's first day of the week, which of them lie in the month and in the
// allowed range, and the local midnight of each in Unix seconds. Month and
// weekday names come from the application's locale, like the rest of the
// toolkit's own labels.

#include <QDate>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

class CalendarMonth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The first and last days that may be picked.
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate NOTIFY changed)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate NOTIFY changed)
    // The picked day, as Unix seconds of its local midnight.
    Q_PROPERTY(qint64 selectedUnix READ selectedUnix NOTIFY changed)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY changed)
    // "January 2026"
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList weekdayLabels READ weekdayLabels CONSTANT)
    // 42 entries {day, inMonth, enabled, selected, today, unix}.
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
public:
    explicit CalendarMonth(QObject* parent = nullptr);

    QDate minimumDate() const { return m_minimum; }
    void setMinimumDate(const QDate& date);
    QDate maximumDate() const { return m_maximum; }
    void setMaximumDate(const QDate& date);

    qint64 selectedUnix() const;
    QString selectedText() const;
    QString title() const;
    QStringList weekdayLabels() const;
    QVariantList days() const;
    bool canGoBack() const;
    bool canGoForward() const;

    // Shows the month of the local day of `unixSeconds` and selects it; a
    // day outside the range is brought to its nearest end, also when the
    // range changes after the opening.
    Q_INVOKABLE void openOn(qint64 unixSeconds);
    Q_INVOKABLE void select(qint64 unixSeconds);
    // The first and last days that may be picked, as the local days of
    // two Unix times (QML's dates would go through a time zone).
    Q_INVOKABLE void setRangeUnix(qint64 firstUnixSeconds, qint64 lastUnixSeconds);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();

    static qint64 midnightUnix(const QDate& day);

Q_SIGNALS:
    void changed();

private:
    QDate clamped(const QDate& day) const;
    void keepSelectionInRange();

    QDate m_minimum{2020, 1, 1};
    QDate m_maximum{2040, 1, 1};
    QDate m_selected;
    QDate m_month; // its first day
};
