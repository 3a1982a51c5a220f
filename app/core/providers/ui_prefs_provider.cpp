#include "ui_prefs_provider.h"

#include "core/log.h"
#include "core/platform/preferences.h"

namespace {
const QString kKey = QStringLiteral("session_panel_right");
}

UiPrefsProvider::UiPrefsProvider(QObject* parent) : QObject(parent)
{
    _load();
}

void UiPrefsProvider::_load()
{
    try {
        m_sessionPanelRight = Preferences::instance().getBool(kKey).value_or(false);
        Q_EMIT changed();
    } catch (const std::exception& e) {
        Log::line(u"UiPrefsProvider", QStringLiteral("Erreur chargement : ") + QString::fromUtf8(e.what()));
    }
}

void UiPrefsProvider::setSessionPanelRight(bool right)
{
    if (right == m_sessionPanelRight)
        return;
    m_sessionPanelRight = right;
    Q_EMIT changed();
    try {
        Preferences::instance().setBool(kKey, right);
    } catch (const std::exception& e) {
        Log::line(u"UiPrefsProvider", QStringLiteral("Erreur sauvegarde : ") + QString::fromUtf8(e.what()));
    }
}
