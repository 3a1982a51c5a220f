#pragma once
// The update check: once per run, asks the update endpoint which version is
// the newest and tells whether the user should be offered it. The dismissal
// of a version is kept in the preferences across runs.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>

class UpdateProvider : public QObject {
    Q_OBJECT
    // Empty texts stand for "none" on the QML side.
    Q_PROPERTY(QString latestVersion READ latestVersionText NOTIFY changed)
    Q_PROPERTY(QString downloadUrl READ downloadUrlText NOTIFY changed)
    Q_PROPERTY(bool dismissed READ dismissed NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
public:
    static constexpr std::chrono::seconds kConnectTimeout{8};
    static constexpr std::chrono::seconds kResponseTimeout{8};
    static inline const QString kDismissedVersionKey = QStringLiteral("update_dismissed_version");

    // `endpoint` is the base address; the check asks its path "/version".
    explicit UpdateProvider(QUrl endpoint = defaultEndpoint(), QObject* parent = nullptr);
    ~UpdateProvider() override;

    static QUrl defaultEndpoint();

    const std::optional<QString>& latestVersion() const { return m_latestVersion; }
    // Only ever an https address; none when the endpoint gave no usable one.
    const std::optional<QString>& downloadUrl() const { return m_downloadUrl; }
    bool dismissed() const { return m_dismissed; }
    bool updateAvailable() const;

    // Runs once per run (later calls do nothing); never fails to its caller.
    QCoro::Task<> checkForUpdate();

    // Hides the announced version, now and in later runs.
    Q_INVOKABLE void dismiss();

    // Whether `remote` is newer than the running version: the first three
    // dot-separated whole numbers before any "+", a non-number counting as 0.
    static bool _isNewer(const QString& remote);

Q_SIGNALS:
    void changed();

private:
    QString latestVersionText() const { return m_latestVersion.value_or(QString()); }
    QString downloadUrlText() const { return m_downloadUrl.value_or(QString()); }

    QUrl m_endpoint;
    bool m_checkStarted = false;
    std::optional<QString> m_latestVersion;
    std::optional<QString> m_downloadUrl;
    bool m_dismissed = false;
};
