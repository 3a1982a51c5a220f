#pragma once
// What the daemon reports about its own configuration and connectors: the
// state of the agents' browser, the Google and Microsoft 365 accounts with
// the Google services they authorise, and the tool groups switched off.
// Read through the daemon link; accounts and tool groups change on request.

#include "core/json.h"
#include "core/models/browser_status.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <optional>

class DaemonProvider;

class SettingsProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(BrowserStatusType::BrowserStatus browserStatus READ browserStatus NOTIFY changed)
    Q_PROPERTY(QString browserName READ browserName NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool googleAuthorized READ googleAuthorized NOTIFY changed)
    Q_PROPERTY(bool googleConnecting READ googleConnecting NOTIFY changed)
    Q_PROPERTY(QString googleError READ googleErrorText NOTIFY changed)
    Q_PROPERTY(QStringList authorizedServices READ authorizedServicesList NOTIFY changed)
    Q_PROPERTY(QVariantList googleAccounts READ googleAccounts NOTIFY changed)
    Q_PROPERTY(bool microsoftAuthorized READ microsoftAuthorized NOTIFY changed)
    Q_PROPERTY(bool microsoftConnecting READ microsoftConnecting NOTIFY changed)
    Q_PROPERTY(QString microsoftError READ microsoftErrorText NOTIFY changed)
    Q_PROPERTY(QVariantList microsoftAccounts READ microsoftAccounts NOTIFY changed)
    Q_PROPERTY(QStringList disabledGroups READ disabledGroupsList NOTIFY changed)
public:
    // The daemon waits for the user to finish the provider's consent page.
    static constexpr std::chrono::seconds kAccountAddTimeout{360};

    explicit SettingsProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~SettingsProvider() override;

    BrowserStatus browserStatus() const { return m_browserStatus; }
    const QString& browserName() const { return m_browserName; }
    bool isLoading() const { return m_isLoading; }
    bool googleAuthorized() const { return m_googleAuthorized; }
    bool googleConnecting() const { return m_googleConnecting; }
    const std::optional<QString>& googleError() const { return m_googleError; }
    const QSet<QString>& authorizedServices() const { return m_authorizedServices; }
    bool microsoftAuthorized() const { return m_microsoftAuthorized; }
    bool microsoftConnecting() const { return m_microsoftConnecting; }
    const std::optional<QString>& microsoftError() const { return m_microsoftError; }
    const QSet<QString>& disabledGroups() const { return m_disabledGroups; }

    // Copies of the account maps ("id", "email", "is_active" ...), made at
    // each call.
    QVariantList googleAccounts() const { return m_googleAccounts; }
    QVariantList microsoftAccounts() const { return m_microsoftAccounts; }

    // Loads the whole configuration again.
    QCoro::Task<> refresh();

    // True when the daemon added the account. The failure's text is kept in
    // googleError / microsoftError.
    QCoro::Task<bool> addGoogleAccount();
    QCoro::Task<bool> addMicrosoftAccount();
    // These never fail to their caller.
    QCoro::Task<> removeGoogleAccount(QString accountId);
    QCoro::Task<> switchGoogleAccount(QString accountId);
    QCoro::Task<> removeMicrosoftAccount(QString accountId);
    QCoro::Task<> switchMicrosoftAccount(QString accountId);

    Q_INVOKABLE bool isServiceAuthorized(const QString& serviceId) const;
    Q_INVOKABLE bool isGroupEnabled(const QString& groupId) const;
    // True when the daemon accepted the change.
    QCoro::Task<bool> toggleToolGroup(QString groupId, bool enabled);

    // Stops following the daemon link (the identity subscription stays).
    void dispose();

    static BrowserStatus _parseStatus(const QString& wire);

Q_SIGNALS:
    void changed();

private:
    struct Outcome {
        std::optional<Json> reply; // set on success
        QString errorMessage;      // the failure's message otherwise
    };

    void _onDaemonChanged();
    void _onIdTokenChanged();
    QCoro::Task<> _loadConfig();
    QCoro::Task<> _loadMicrosoftStatus();
    QCoro::Task<std::optional<QVariantList>> _fetchAccounts(QString method);
    QCoro::Task<bool> _reloadGoogleAccounts();
    QCoro::Task<bool> _reloadMicrosoftAccounts();
    QCoro::Task<bool> _loadGoogleStatus(bool takeAuthorized);
    QCoro::Task<bool> _addAccount(bool google);
    QCoro::Task<Outcome> _request(QString method, Json params,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(60));
    void _resetAfterSignOut();
    void _logShapeError(const QString& method, const std::exception& e) const;

    QString googleErrorText() const { return m_googleError.value_or(QString()); }
    QString microsoftErrorText() const { return m_microsoftError.value_or(QString()); }
    QStringList authorizedServicesList() const;
    QStringList disabledGroupsList() const;

    DaemonProvider& m_daemon;
    BrowserStatus m_browserStatus = BrowserStatus::unknown;
    QString m_browserName;
    bool m_isLoading = false;
    bool m_googleAuthorized = false;
    bool m_googleConnecting = false;
    std::optional<QString> m_googleError;
    QSet<QString> m_authorizedServices;
    QVariantList m_googleAccounts;
    bool m_microsoftAuthorized = false;
    bool m_microsoftConnecting = false;
    std::optional<QString> m_microsoftError;
    QVariantList m_microsoftAccounts;
    QSet<QString> m_disabledGroups;
};
