/*
 * Checks an address or a folder before handing it to the desktop's launcher; a refusal is logged
 * and gives false without a launch.
 */
#include "link_policy.h"

#include "core/log.h"
#include "core/platform/url_launcher.h"
#include "core/text_cut.h"

#include <QFileInfo>

bool LinkPolicy::mayOpen(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address has no host, its recipient is the path: "mailto:?subject=x" is refused.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

bool LinkPolicy::isSecureWebAddress(const QString& url)
{
    // Strict parsing refuses an address with a space in it, which the tolerant mode would quietly
    // encode.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") &&
           !parsed.host().isEmpty();
}

QCoro::Task<bool> LinkPolicy::open(const QUrl& url)
{
    // A copy in the coroutine's frame: the caller's object behind the reference may be gone while
    // the launch is awaited.
    const QUrl target = url;
    if (!mayOpen(target)) {
        Log::line(u"LinkPolicy",
                  QStringLiteral("Lien refusé : %1").arg(target.toDisplayString().left(200)));
        co_return false;
    }
    co_return co_await UrlLauncher::instance().launch(target,
                                                      UrlLauncher::Mode::externalApplication);
}

QCoro::Task<bool> LinkPolicy::openFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || !folder.isDir()) {
        Log::line(u"LinkPolicy", QStringLiteral("Dossier refusé (introuvable) : %1")
                                     .arg(Log::excerpt(path, 200)));
        co_return false;
    }
    // A relative path is resolved against the working directory here, so the desktop gets a full
    // one.
    co_return co_await UrlLauncher::instance().launch(
        QUrl::fromLocalFile(folder.absoluteFilePath()), UrlLauncher::Mode::externalApplication);
}
