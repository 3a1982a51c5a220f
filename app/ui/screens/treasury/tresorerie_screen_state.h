#pragma once
// What the treasury screen shows beyond laying out: the shown month (the
// current one at first; never later than it), its three lists and totals,
// the daemon's global balance, the analysis tab's values and the month's
// CSV export through FileDialogs. Rebuilt from TresorerieProvider at each of
// its notifications; lives with the screen, so an export that ends after
// the screen closed shows nothing.

#include "tresorerie_analysis.h"
#include "tresorerie_entry_list_model.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QTimeZone>
#include <QtQml/qqml.h>

class TresorerieProvider;

class TresorerieScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "Mars 2025"
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY changed)
    Q_PROPERTY(bool isCurrentMonth READ isCurrentMonth NOTIFY changed)
    // The daemon's balance of the whole ledger, "+1234.50 €" / "-80.00 €".
    Q_PROPERTY(QString soldeText READ soldeText NOTIFY changed)
    Q_PROPERTY(bool soldeNegative READ soldeNegative NOTIFY changed)
    // The month's totals: "+…", "-…", and its balance signed like the global one.
    Q_PROPERTY(QString entreesText READ entreesText NOTIFY changed)
    Q_PROPERTY(QString sortiesText READ sortiesText NOTIFY changed)
    Q_PROPERTY(QString soldeMoisText READ soldeMoisText NOTIFY changed)
    Q_PROPERTY(bool soldeMoisNegative READ soldeMoisNegative NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(TresorerieEntryListModel* allEntries READ allEntries CONSTANT)
    Q_PROPERTY(TresorerieEntryListModel* entrees READ entrees CONSTANT)
    Q_PROPERTY(TresorerieEntryListModel* sorties READ sorties CONSTANT)
    Q_PROPERTY(TresorerieAnalysis* analysis READ analysis CONSTANT)
public:
    explicit TresorerieScreenState(QObject* parent = nullptr);
    TresorerieScreenState(TresorerieProvider& ledger, QObject* parent = nullptr);

    // The calendar the months are read in (the system's by default).
    void setTimeZone(const QTimeZone& zone);

    const QDate& month() const { return m_month; }
    QString monthLabel() const;
    bool isCurrentMonth() const;
    QString soldeText() const;
    bool soldeNegative() const;
    QString entreesText() const;
    QString sortiesText() const;
    QString soldeMoisText() const;
    bool soldeMoisNegative() const;
    bool isLoading() const;
    TresorerieEntryListModel* allEntries() { return &m_all; }
    TresorerieEntryListModel* entrees() { return &m_entrees; }
    TresorerieEntryListModel* sorties() { return &m_sorties; }
    TresorerieAnalysis* analysis() { return &m_analysis; }

    Q_INVOKABLE void prevMonth();
    // Ignored on the current month.
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void refresh();
    // Asks where to save the shown month's entries as CSV, writes them there
    // and says so in snackRequested (or why it could not).
    Q_INVOKABLE void exportCsv();

    // "tresorerie_2025_03.csv" and "Exporter - mars 2025".
    QString exportFileName() const;
    QString exportTitle() const;
    // The export as awaited by tests.
    QCoro::Task<> _exportCsv();

Q_SIGNALS:
    void changed();
    // `durationMs` 0: the bar stays until its action is used.
    void snackRequested(const QString& text, const QString& tone, const QString& actionText,
                        int durationMs);

private:
    QDate today() const;
    void rebuild();

    TresorerieProvider& m_ledger;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QDate m_month;
    TresorerieEntryListModel m_all;
    TresorerieEntryListModel m_entrees;
    TresorerieEntryListModel m_sorties;
    TresorerieAnalysis m_analysis;
    double m_monthEntrees = 0;
    double m_monthSorties = 0;
};
