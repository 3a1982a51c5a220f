#pragma once
// The conversation sessions of the agents screen's panel: DaemonProvider's
// sessions, newest first, in four groups by local calendar day
// ("Aujourd'hui", "Hier", "Cette semaine", "Plus ancien"), each with its
// time of day and message count. Follows every notification of the link.
//
// Days are calendar dates in the time zone (the local one unless a test
// sets another), never steps of 86,400 seconds: the day after a change of
// clock is 23 or 25 hours long.

#include "core/json.h"
#include "ui/id_list_model.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtQml/qqml.h>
#include <vector>

class DaemonProvider;

class SessionListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role {
        SessionIdRole = Qt::UserRole + 1,
        TitleRole,
        TimeLabelRole,
        DetailRole,
        GroupRole,
        ActiveRole,
        DeletableRole,
    };

    struct Entry {
        QString id;
        QString title;
        qint64 updatedAt = 0;
        qint64 messageCount = 0;
        QString group;
        QString timeLabel;
        // The second line: "14:05 · 12 msg", "3 msg", "14:05" or "".
        QString detail;
        bool active = false;
    };

    // On the registry's link.
    explicit SessionListModel(QObject* parent = nullptr);
    SessionListModel(DaemonProvider& daemon, QObject* parent = nullptr);

    // The rows for these session maps, sorted and grouped for `now`. A map
    // without a text "id" is left out.
    static std::vector<Entry> entriesFor(const std::vector<Json>& sessions, const QString& activeId,
                                         const QDateTime& now, const QTimeZone& zone);
    // The group of a session updated at `updatedAt` (Unix seconds; 0: never).
    static QString _group(qint64 updatedAt, const QDateTime& now, const QTimeZone& zone);
    // Its time of day, "09:05"; "" for 0.
    static QString _time(qint64 updatedAt, const QTimeZone& zone);
    static QString detailLine(const QString& timeLabel, qint64 messageCount);

    // Tests fix the zone; the clock is Clock::now().
    void setTimeZone(const QTimeZone& zone);
    Q_INVOKABLE void reload();

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    const std::vector<Entry>& entries() const { return m_rows; }

private:
    DaemonProvider& m_daemon;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    std::vector<Entry> m_rows;
};
