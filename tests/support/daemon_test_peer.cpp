/*
 * Opens the peer on a free port at construction and waits for its traffic by polling.
 */
#include "support/daemon_test_peer.h"

#include <QTest>

DaemonTestPeer::DaemonTestPeer(QObject* parent) : DaemonPeer(parent)
{
    listen();
}

bool DaemonTestPeer::waitForFrames(int n, int guardMs)
{
    return QTest::qWaitFor([&] { return frames().size() >= n; }, guardMs);
}

Json DaemonTestPeer::waitForMethod(const QString& method, int from, int guardMs)
{
    // Assigned inside the polled condition, so the frame that ends the wait is the one returned.
    std::optional<Json> found;
    (void)QTest::qWaitFor([&] { return (found = frameOf(method, from)).has_value(); }, guardMs);
    return found.value_or(Json());
}

bool DaemonTestPeer::waitForClients(int n, int guardMs)
{
    return QTest::qWaitFor([&] { return openClients() >= n; }, guardMs);
}
