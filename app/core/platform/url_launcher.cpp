/*
 * Holds the run's one launcher, made on first use, and opens addresses through QDesktopServices.
 */
#include "url_launcher.h"

#include <QDesktopServices>

namespace {
std::unique_ptr<UrlLauncher>& current()
{
    static std::unique_ptr<UrlLauncher> launcher;
    return launcher;
}
} // namespace

UrlLauncher& UrlLauncher::instance()
{
    if (!current())
        current() = std::make_unique<DesktopUrlLauncher>();
    return *current();
}

void UrlLauncher::setInstance(std::unique_ptr<UrlLauncher> launcher)
{
    current() = std::move(launcher);
}

QCoro::Task<bool> DesktopUrlLauncher::launch(const QUrl& url, Mode mode)
{
    // An invalid address or the in-app mode is refused before the desktop is asked.
    if (mode != Mode::externalApplication || !url.isValid())
        co_return false;
    co_return QDesktopServices::openUrl(url);
}
