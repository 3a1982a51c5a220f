/*
 * Passes QML calls on to the static services and turns their failures into something QML can
 * handle. A failed read of the logo is logged and looks like no logo, while a failed write becomes
 * a JavaScript error. After a successful call changed() makes bindings read the store again, as
 * nothing is cached here.
 */
#include "service_types.h"

#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/services/logo_service.h"
#include "core/services/onboarding_cache.h"

#include <QFile>
#include <QJSEngine>
#include <QMimeDatabase>

bool OnboardingCacheQml::hasSeen() const
{
    return OnboardingCache::hasSeen();
}

void OnboardingCacheQml::markSeen()
{
    OnboardingCache::markSeen();
    Q_EMIT changed();
}

std::optional<QByteArray> LogoServiceQml::readLogo()
{
    try {
        return LogoService::getLogo();
    } catch (const PreferencesError& e) {
        Log::line(u"LogoService",
                  QStringLiteral("Lecture impossible : %1").arg(QString::fromUtf8(e.what())));
    }
    return std::nullopt;
}

bool LogoServiceQml::hasLogo() const
{
    return readLogo().has_value();
}

QString LogoServiceQml::source() const
{
    const std::optional<QByteArray> logo = readLogo();
    if (!logo)
        return {};
    // The type is detected from the content, since only bytes are at hand.
    const QString mime = QMimeDatabase().mimeTypeForData(*logo).name();
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(logo->toBase64()));
}

void LogoServiceQml::setLogoFromFile(const QUrl& file)
{
    // A plain path such as "/tmp/logo.png" has no file scheme, so its text is used as it stands.
    QFile f(file.isLocalFile() ? file.toLocalFile() : file.toString());
    if (!f.open(QIODevice::ReadOnly)) {
        throwToCaller(QStringLiteral("Impossible de lire le fichier : %1").arg(f.errorString()));
        return;
    }
    try {
        LogoService::setLogo(f.readAll());
    } catch (const PreferencesError& e) {
        throwToCaller(QString::fromUtf8(e.what()));
        return;
    }
    Q_EMIT changed();
}

void LogoServiceQml::clearLogo()
{
    try {
        LogoService::clearLogo();
    } catch (const PreferencesError& e) {
        throwToCaller(QString::fromUtf8(e.what()));
        return;
    }
    Q_EMIT changed();
}

void LogoServiceQml::throwToCaller(const QString& message)
{
    Log::line(u"LogoService", message);
    // throwError() only marks the engine and C++ execution continues, so callers must return right
    // after. Without an engine the log line is the only trace.
    if (QJSEngine* engine = qjsEngine(this))
        engine->throwError(message);
}
