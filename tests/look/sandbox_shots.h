#pragma once
// The sandbox screen's pictures: the explorer, previews, the organisation
// dialog and the file dialog, on the development daemon's sample files.

#include "shot_support.h"

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <functional>

using Capture = std::function<bool(const QByteArray& qml, const QString& file,
                                   const std::function<void(QQuickItem*)>& prepare)>;

bool captureSandboxScreens(QQmlEngine& engine, const QString& out, const Capture& capture);
