#pragma once
// The settings page (top, middle and end), its profile sheet and dialogs,
// and the administration screen, populated from the development daemon's
// samples and empty, in light and in dark.

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <functional>

// Renders `qml` with `engine` into `file`.
using EngineCapture = std::function<bool(QQmlEngine& engine, const QByteArray& qml, const QString& file,
                                         const std::function<void(QQuickItem*)>& prepare, QSize size)>;

// Each phase takes an engine of its own, so that the holders its
// singletons hand out are the registry's current ones.
bool captureSettingsScreens(const QString& out, const EngineCapture& capture);
