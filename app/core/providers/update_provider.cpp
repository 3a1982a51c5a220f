#include "update_provider.h"

#include "core/build_config.h"
#include "core/json.h"
#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/platform/rest_call.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <array>
#include <memory>

namespace {

// The three version numbers compared: text before "+", split at ".", each
// part trimmed and read as a whole number (0 when it is not one).
std::array<qint64, 3> versionParts(const QString& version)
{
    const QString core = version.section(QLatin1Char('+'), 0, 0);
    const QStringList parts = core.split(QLatin1Char('.'));
    std::array<qint64, 3> out{0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 n = parts[i].trimmed().toLongLong(&ok);
        out[size_t(i)] = ok ? n : 0;
    }
    return out;
}

// A member that must be text when present: nullopt when absent or null,
// throws when of another type.
std::optional<QString> optionalText(const Json& obj, const char* key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string(key) + " is not text");
    return fromStd(it->get<std::string>());
}

// The banner opens this address in the browser: only a real https address.
bool isSafeDownloadAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

UpdateProvider::UpdateProvider(QUrl endpoint, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint))
{
}

UpdateProvider::~UpdateProvider() = default;

QUrl UpdateProvider::defaultEndpoint()
{
    return QUrl(QString::fromUtf8(BuildConfig::updateEndpoint));
}

bool UpdateProvider::updateAvailable() const
{
    return !m_dismissed && m_latestVersion && _isNewer(*m_latestVersion);
}

bool UpdateProvider::_isNewer(const QString& remote)
{
    const auto theirs = versionParts(remote);
    const auto ours = versionParts(QString::fromUtf8(BuildConfig::version));
    for (size_t i = 0; i < 3; ++i) {
        if (theirs[i] != ours[i])
            return theirs[i] > ours[i];
    }
    return false;
}

QCoro::Task<> UpdateProvider::checkForUpdate()
{
    if (m_checkStarted)
        co_return;
    m_checkStarted = true;

    QPointer<UpdateProvider> self(this);
    QUrl url = m_endpoint;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/version"));

    // The client lives for this check only; one time-out bounds the
    // connection (until the request has been written), another the wait for
    // the response from then on.
    auto client = std::make_unique<QNetworkAccessManager>();
    const QNetworkRequest request(url);
    const RestCall::Timeouts timeouts{Timing::forReadiness(kConnectTimeout),
                                      Timing::forReadiness(kResponseTimeout)};
    std::optional<HttpAnswer> answer;
    try {
        answer = co_await RestCall::exchange(*client, request, QByteArrayLiteral("GET"),
                                             QByteArray(), timeouts);
    } catch (const RequestError&) {
        // No answer: the banner stays hidden.
    }
    if (!self)
        co_return;
    client.reset();
    if (!answer || answer->status != 200)
        co_return;

    try {
        // The JSON parser rejects malformed UTF-8 as well.
        const Json doc = JsonUtil::parse(answer->body);
        if (!doc.is_object())
            co_return;
        const std::optional<QString> version = optionalText(doc, "version");
        if (!version)
            co_return;
        const QString windowsUrl = optionalText(doc, "url_windows").value_or(QString());
        const QString anyUrl = optionalText(doc, "url").value_or(QString());
        const QString address = windowsUrl.isEmpty() ? anyUrl : windowsUrl;

        std::optional<QString> dismissedVersion;
        try {
            dismissedVersion = Preferences::instance().getString(kDismissedVersionKey);
        } catch (const PreferencesError&) {
            // An unreadable value counts as no dismissal.
        }

        m_latestVersion = *version;
        m_downloadUrl.reset();
        if (!address.isEmpty()) {
            if (isSafeDownloadAddress(address))
                m_downloadUrl = address;
            else
                Log::line(u"UpdateProvider", QStringLiteral("adresse de téléchargement refusée (https exigé)"));
        }
        m_dismissed = dismissedVersion && *dismissedVersion == *version;
        Q_EMIT changed();
    } catch (const std::exception&) {
        // An unreadable answer is like no answer: the banner stays hidden.
    }
}

void UpdateProvider::dismiss()
{
    if (!m_latestVersion)
        return;
    m_dismissed = true;
    Q_EMIT changed();
    try {
        Preferences::instance().setString(kDismissedVersionKey, *m_latestVersion);
    } catch (const PreferencesError& e) {
        Log::line(
            u"UpdateProvider",
            QStringLiteral("Version ignorée non enregistrée : %1").arg(RequestError::textOf(e)));
    }
}
