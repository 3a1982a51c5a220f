#pragma once
// What the pictures of several screens share: waiting for an item to show,
// and pointing the registry's link at an in-process daemon peer.

#include <QQuickItem>
#include <QString>

class DaemonPeer;
class QTimer;

// The shown item of that name in the root's window, waited for (a warning
// when it does not come).
QQuickItem* waitForShown(QQuickItem* root, const QString& name);
// The daemon address of the preferences at `peer`, which `pings` keeps
// pinging like a live daemon while it runs.
void useDaemonPeer(DaemonPeer& peer, QTimer& pings);
