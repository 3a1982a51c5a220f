#include "theme_provider.h"

#include "core/platform/preferences.h"

namespace {
const QString kKey = QStringLiteral("theme_mode");
}

ThemeProvider::ThemeProvider(QObject* parent) : QObject(parent)
{
    // The store reads synchronously: the stored choice is in force before
    // the first frame.
    _load();
}

QString ThemeProvider::storedText(Mode mode)
{
    switch (mode) {
    case Light:
        return QStringLiteral("light");
    case System:
        return QStringLiteral("system");
    case Dark:
        break;
    }
    return QStringLiteral("dark");
}

ThemeProvider::Mode ThemeProvider::fromStoredText(const QString& text)
{
    if (text == QLatin1String("light"))
        return Light;
    if (text == QLatin1String("system"))
        return System;
    return Dark;
}

void ThemeProvider::_load()
{
    try {
        const auto stored = Preferences::instance().getString(kKey);
        m_mode = fromStoredText(stored.value_or(QStringLiteral("dark")));
        Q_EMIT changed();
    } catch (const std::exception&) {
        // An unreadable choice leaves the default in force.
    }
}

void ThemeProvider::toggle()
{
    setMode(m_mode == Dark ? Light : Dark);
}

void ThemeProvider::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT changed();
    try {
        Preferences::instance().setString(kKey, storedText(mode));
    } catch (const std::exception&) {
        // The new choice stays in force for the run.
    }
}
