#pragma once
// What the home dashboard computes from the holders' records, as plain
// functions of the records and a given "now" (local time), so that every rule
// can be checked on small tables: the greeting's name and the account's
// initials, the four indicators, the six months of cashed revenue, today's
// follow-ups and tasks, the recent sessions and the files' icons.

#include "core/json.h"
#include "core/models/crm_contact.h"
#include "core/models/devis_document.h"
#include "core/models/scheduled_task.h"
#include "core/models/tresorerie_entry.h"
#include "ui/widgets/chart_data.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

namespace HomeDashboard {

// The greeting's first name: the profile's user name whole, else the e-mail's
// part before its first "@" with its first character upper-cased, else "vous".
QString firstName(const QString& userName, const QString& email);
// The account avatar's letters: of the first two words of the user name (or
// of the e-mail's local part), or its first letter, upper-cased; "?" for none.
QString initials(const QString& userName, const QString& email);
// A follow-up tile's letters: first name's and last name's first characters,
// else the company's first, else "?".
QString contactInitials(const CrmContact& contact);

// "À l'instant", "Il y a 5 min", "Il y a 3 h", "Hier", "Il y a 4 jours", then
// dd/MM/yyyy; "" for a time below 1.
QString relativeTime(qint64 unixSeconds, const QDateTime& now);

struct Indicators {
    double monthRevenue = 0; // paid invoices dated in the current month
    double solde = 0;
    bool soldePositive = true; // 0 or more; not a number is negative
    int quotesSent = 0;
    double quotesSentAmount = 0;
    int overdue = 0;
    double overdueAmount = 0;
};
Indicators indicators(const QList<DevisDocument>& documents, const TresorerieStats& stats,
                      const QDateTime& now);

// The six months of cashed revenue, oldest first, the current month last.
struct RevenueMonths {
    QList<QDate> months; // the first day of each month
    QList<double> totals;
    double max = 0; // the largest total, never below 0
};
RevenueMonths revenueMonths(const QList<DevisDocument>& documents, const QDateTime& now);

// The chart of the six months: their abbreviated names under the bars, each
// total's compact text, a scale up to 1.25 × the largest total with a line
// and a label (compact form) every largest ÷ 3 rounded up to a whole number,
// from 0; nothing to draw while the largest is 0.
ChartData revenueChart(const RevenueMonths& months);

// Contacts to follow up within 48 hours (overdue ones included), earliest
// first: pointers into `contacts` (no record is copied), valid while it is.
QList<const CrmContact*> urgentFollowups(const QList<CrmContact>& contacts, const QDateTime& now);
// The enabled tasks, next run first; one without a next run comes last.
QList<ScheduledTask> upcomingTasks(const QList<ScheduledTask>& tasks);
// The three newest sessions that hold a message.
std::vector<Json> recentSessions(const std::vector<Json>& sessions);

// "<n> fichier", "s" unless n is exactly 1.
QString filesCount(qsizetype count);
// "+ <n> <word>", "s" from 2 on, then "…".
QString moreLine(qsizetype beyond, const QString& word);

struct FileIcon {
    QString icon;
    QColor color;
};
FileIcon fileIcon(const QString& iconType);

} // namespace HomeDashboard
