#pragma once
// The URL router, free of any display: the route table, matching, the
// redirect rules, and the stack of locations with their extras. The window
// shows whatever the pages model says (one page per stacked location); the
// model follows the stack on the next turn of the event loop.
//
// "go" replaces the whole stack; "push" stacks a page above the current one
// (a screen opening another above itself). The redirect guards the location
// reached by "go" (the bottom of the stack): it runs before each "go" and
// whenever the account state notifies (refresh()); when it moves that
// location, every page stacked above it is closed with it.

#include "ui/route_pages_model.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>
#include <QtQml/qqml.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What the redirect rules read of the account and the onboarding flag.
struct RedirectState {
    bool isLoading = false;
    bool signedIn = false;
    bool hasSeenOnboarding = false;
};

// A location matched against the route table.
struct RouteMatch {
    QString pattern;        // the route's path, e.g. "/devis/:id"
    QString screen;         // the screen that shows it, e.g. "DevisFormScreen"
    QString screenFile;     // its QML file in the UI module; empty while not built
    bool inShell = false;   // shown inside the four-tab shell
    QVariantMap arguments;  // what the screen is made with (path parameters, extras)
};

class Router : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QVariant extra READ extra NOTIFY changed)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY changed)
    Q_PROPERTY(RoutePagesModel* pages READ pages CONSTANT)
public:
    struct Entry {
        QString location;
        QVariant extra;
    };

    static Router& instance();
    static Router* create(QQmlEngine*, QJSEngine*);

    QString location() const;
    QVariant extra() const;
    const QVector<Entry>& stack() const { return m_stack; }
    RoutePagesModel* pages() { return &m_pages; }

    // Replaces the current location (and everything stacked on it).
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Stacks a location above the current one.
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    // Leaves the top location, handing `result` to whoever pushed it.
    Q_INVOKABLE void pop(const QVariant& result = {});

    // The redirect's inputs; without a source nothing is redirected. Setting
    // one re-runs the redirect at once.
    using RedirectSource = std::function<RedirectState()>;
    void setRedirectSource(RedirectSource source);
    // Re-runs the redirect on the current location (the account notified).
    Q_INVOKABLE void refresh();

    // The shell's tab for the current location, and choosing a tab: always
    // a "go" to the tab's path, even when that tab is already selected.
    int selectedTab() const;
    Q_INVOKABLE void selectTab(int index);

    // Back to the initial state (tests).
    void reset();
    // Brings the pages model up to date now instead of on the next turn.
    void syncPagesNow() { syncPages(); }

    // The rules themselves, free of any state.
    static std::optional<QString> redirect(const QString& location, const RedirectState& state);
    static std::optional<RouteMatch> match(const QString& location, const QVariant& extra = {});
    static int tabForLocation(const QString& location);
    // The QML file the route table names for a screen (empty when none does).
    static QString screenFileOf(const QString& screen);
    static QString tabPath(int index);
    static constexpr int tabCount = 4;

Q_SIGNALS:
    void changed();
    void popped(const QString& location, const QVariant& result);

private:
    explicit Router(QObject* parent = nullptr);

    RoutePage pageFor(const Entry& entry) const;
    void replaceStack(const Entry& entry);
    void stackChanged();
    void syncPages();

    QVector<Entry> m_stack;
    // The entries the pages model shows; it follows m_stack on the next turn
    // of the event loop, so that a screen that navigates from its own event
    // handler is not destroyed while that handler still runs.
    QVector<Entry> m_shown;
    bool m_syncQueued = false;
    RoutePagesModel m_pages;
    RedirectSource m_redirectSource;
};
