#include "pelumar_app.h"

#include "core/log.h"
#include "ui/quick_file_dialogs.h"
#include "ui/theme.h"
#include "ui/window_setup.h"

#include <QQuickWindow>

PelumarApp::PelumarApp(Router::RedirectSource accountState, QObject* accountNotifier,
                       FocusObserver::Sink focusSink, QObject* parent)
    : QObject(parent), m_focus(std::move(focusSink))
{
    Router& router = Router::instance();
    router.setRedirectSource(std::move(accountState));
    if (accountNotifier)
        connect(accountNotifier, SIGNAL(changed()), &router, SLOT(refresh()));
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

PelumarApp::~PelumarApp()
{
    m_focus.stop();
    FileDialogs::setInstance(nullptr);
}

bool PelumarApp::start()
{
    Theme::registerFonts();
    m_engine.load(QUrl(QStringLiteral("qrc:/Quorval/PelumarApp.qml")));
    const auto roots = m_engine.rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!m_window) {
        Log::line(u"PelumarApp", QStringLiteral("Fenêtre introuvable"));
        return false;
    }
    WindowSetup::apply(*m_window);
    FileDialogs::setInstance(std::make_unique<QuickFileDialogs>(m_engine, *m_window));
    m_focus.start();
    return true;
}
