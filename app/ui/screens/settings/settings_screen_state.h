#pragma once
// What the settings page computes and runs beyond laying out: the account's
// initials, the procedures card's category line, the daemon card's
// reconnection to the default endpoint, and the user guide's address.
// Lives with the page: a reconnection that ends after the page closed shows
// nothing.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqml.h>
#include <optional>

class SettingsScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
public:
    // The daemon address the reconnection sets: the build's default one
    // unless a test set another.
    struct Endpoint {
        QString host;
        int port = 443;
        bool useTls = true;
    };
    static Endpoint defaultEndpoint();
    static void setDefaultEndpoint(std::optional<Endpoint> endpoint);

    explicit SettingsScreenState(QObject* parent = nullptr);

    bool reconnecting() const { return m_reconnecting; }

    // "?" without an e-mail; the first letters of the first two pieces of
    // the local part split at ".", "-" and "_"; else its first letter.
    static QString _initials(const std::optional<QString>& email);
    Q_INVOKABLE static QString initialsOf(const QVariant& email);
    // "<n> catégorie", with an "s" from 2 on.
    Q_INVOKABLE static QString categoryCountLabel(int count);
    static QUrl guideUrl();

    // The daemon card's button: disconnects, sets the default endpoint,
    // connects, then says how it went. Ignored while one runs.
    Q_INVOKABLE void reconnect();
    QCoro::Task<> _reconnect();
    Q_INVOKABLE void openGuide();
    // The title bar's refresh: the daemon's configuration again.
    Q_INVOKABLE void refresh();
    // At once, without confirmation; the router then leads to the sign-in.
    Q_INVOKABLE void signOut();
    QCoro::Task<> _signOut();

Q_SIGNALS:
    void changed();
    // tone: "success" or "" (the default background).
    void snackRequested(const QString& text, const QString& tone, int durationMs);

private:
    bool m_reconnecting = false;
};
