#pragma once
// What the home dashboard shows, computed from the holders it reads and
// rebuilt whenever one of them notifies: the greeting, the status cards, the
// indicators and the chart of cashed revenue, today's follow-ups and tasks,
// the recent sessions and files, the observations' headline. The screen
// lays these out; its gestures come back here (a session opened, the
// sign-out, the connection, the update's download). Lives with the screen:
// a session switch that ends after the screen closed navigates nowhere.

#include "ui/widgets/chart_data.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <functional>

class HomeScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString firstName READ firstName NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool browserReady READ browserReady NOTIFY changed)
    Q_PROPERTY(QString browserValue READ browserValue NOTIFY changed)
    Q_PROPERTY(QString filesCountText READ filesCountText NOTIFY changed)
    Q_PROPERTY(int unseenCount READ unseenCount NOTIFY changed)
    Q_PROPERTY(QString observationHeadline READ observationHeadline NOTIFY changed)
    // monthRevenue, monthLabel, solde, soldePositive, soldeSubtitle,
    // quotesSent, quotesSubtitle, overdue, overdueSubtitle (texts).
    Q_PROPERTY(QVariantMap kpi READ kpi NOTIFY changed)
    Q_PROPERTY(bool chartVisible READ chartVisible NOTIFY changed)
    Q_PROPERTY(ChartData chart READ chart NOTIFY changed)
    // The first three follow-ups: name, company, initials, label, late.
    Q_PROPERTY(QVariantList followups READ followups NOTIFY changed)
    Q_PROPERTY(int followupCount READ followupCount NOTIFY changed)
    Q_PROPERTY(QString followupMore READ followupMore NOTIFY changed)
    // The first two enabled tasks: name, nextRun.
    Q_PROPERTY(QVariantList tasks READ tasks NOTIFY changed)
    Q_PROPERTY(int taskCount READ taskCount NOTIFY changed)
    Q_PROPERTY(QString taskMore READ taskMore NOTIFY changed)
    // id, title, subtitle, countText, active.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)
    // name, size, icon, color.
    Q_PROPERTY(QVariantList files READ files NOTIFY changed)
public:
    explicit HomeScreenState(QObject* parent = nullptr);
    ~HomeScreenState() override;

    const QString& firstName() const { return m_firstName; }
    const QString& initials() const { return m_initials; }
    const QString& email() const { return m_email; }
    bool connected() const { return m_connected; }
    bool browserReady() const { return m_browserReady; }
    const QString& browserValue() const { return m_browserValue; }
    const QString& filesCountText() const { return m_filesCountText; }
    int unseenCount() const { return m_unseenCount; }
    const QString& observationHeadline() const { return m_observationHeadline; }
    const QVariantMap& kpi() const { return m_kpi; }
    bool chartVisible() const { return m_chartVisible; }
    const ChartData& chart() const { return m_chart; }
    const QVariantList& followups() const { return m_followups; }
    int followupCount() const { return m_followupCount; }
    const QString& followupMore() const { return m_followupMore; }
    const QVariantList& tasks() const { return m_tasks; }
    int taskCount() const { return m_taskCount; }
    const QString& taskMore() const { return m_taskMore; }
    const QVariantList& sessions() const { return m_sessions; }
    const QVariantList& files() const { return m_files; }

    // "n alerte(s) à traiter" with a critical finding, else "n point(s) à
    // surveiller".
    static QString headline(qsizetype count, bool critical);

    // Switches the conversation to the session (nothing sent to the daemon),
    // then opens the agents tab if the screen is still shown.
    Q_INVOKABLE void openSession(const QString& id);
    QCoro::Task<> _openSession(const QString& id);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void connectDaemon();
    // The announced version's download, in the desktop's browser.
    Q_INVOKABLE void openDownload();

    // Computes everything again (each holder's notification calls it).
    void rebuild();

Q_SIGNALS:
    void changed();

private:
    void askForFiles();

    bool m_filesAsked = false;
    QString m_firstName;
    QString m_initials;
    QString m_email;
    bool m_connected = false;
    bool m_browserReady = false;
    QString m_browserValue;
    QString m_filesCountText;
    int m_unseenCount = 0;
    QString m_observationHeadline;
    QVariantMap m_kpi;
    bool m_chartVisible = false;
    ChartData m_chart;
    QVariantList m_followups;
    int m_followupCount = 0;
    QString m_followupMore;
    QVariantList m_tasks;
    int m_taskCount = 0;
    QString m_taskMore;
    QVariantList m_sessions;
    QVariantList m_files;
};
