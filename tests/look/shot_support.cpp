/*
 * Polls a window's item tree for a visible item by name, and sets up the daemon preferences and a
 * ping timer for an in-process peer.
 */
#include "shot_support.h"

#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/timing.h"
#include "support/daemon_peer.h"
#include "support/qml_find.h"

#include <QQuickWindow>
#include <QTest>
#include <QTimer>

QQuickItem* waitForShown(QQuickItem* root, const QString& name)
{
    QQuickItem* found = nullptr;
    QTest::qWaitFor(
        [&] {
            // Searching from the window's content item also reaches popups, which are not placed
            // under the root.
            found = QmlFind::item(root->window()->contentItem(), name,
                                  QmlFind::Visibility::VisibleOnly);
            return found != nullptr;
        },
        10000);
    if (!found)
        qWarning("[screenshots] no item %s", qPrintable(name));
    return found;
}

void useDaemonPeer(DaemonPeer& peer, QTimer& pings)
{
    QObject::connect(&pings, &QTimer::timeout, &peer, &DaemonPeer::sendPing);
    // Five pings per period leave room for late ticks: a scaled period of 1000 ms gives one every
    // 200 ms.
    pings.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
    Preferences& prefs = Preferences::instance();
    prefs.setString(QStringLiteral("daemon_host"), peer.host());
    prefs.setInt(QStringLiteral("daemon_port"), peer.port());
    prefs.setBool(QStringLiteral("daemon_use_tls"), false);
}
