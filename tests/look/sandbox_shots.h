#pragma once
// The sandbox screen's pictures: the explorer, previews, the organisation
// dialog and the file dialog, on the development daemon's sample files.

#include <QByteArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <functional>

using Capture = std::function<bool(const QByteArray& qml, const QString& file,
                                   const std::function<void(QQuickItem*)>& prepare)>;

bool captureSandboxScreens(QQmlEngine& engine, const QString& out, const Capture& capture);

class DaemonPeer;
class QTimer;

// Points the registry's link at `peer` (which `pings` keeps pinging) and
// waits until it is connected.
bool connectLinkTo(DaemonPeer& peer, QTimer& pings);
// The shown item of that name in the window of `root`, waited for (a
// warning and nullptr when it does not come).
QQuickItem* waitForShown(QQuickItem* root, const QString& name);
// Clicks the shown item of that name (within `within` when given).
void pressShown(QQuickItem* root, const QString& name, QQuickItem* within = nullptr);
