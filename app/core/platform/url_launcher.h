#pragma once
// Opening an address outside the application (the desktop's browser or mail
// program). The desktop launcher serves the run; tests install one that
// records what it was asked, so that no browser starts.

#include <QCoroTask>
#include <QUrl>
#include <memory>

class UrlLauncher {
public:
    enum class Mode {
        externalApplication, // the desktop's default program for the address
        inAppBrowserView,    // a browser view inside the application
    };

    virtual ~UrlLauncher() = default;

    // True when the address was handed to a program. Throws nothing.
    virtual QCoro::Task<bool> launch(const QUrl& url, Mode mode) = 0;

    // The launcher of the run (the desktop one unless a test set another).
    static UrlLauncher& instance();
    static void setInstance(std::unique_ptr<UrlLauncher> launcher); // nullptr: the desktop one
};

// QDesktopServices. The desktop has no browser view inside the application:
// that mode reports false, and callers fall back on their own.
class DesktopUrlLauncher : public UrlLauncher {
public:
    QCoro::Task<bool> launch(const QUrl& url, Mode mode) override;
};
