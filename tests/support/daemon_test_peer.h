#pragma once
// The daemon peer for tests: DaemonPeer plus waits that poll the event loop
// until a frame has arrived (bounded by a generous failure guard, never a
// fixed sleep).

#include "support/daemon_peer.h"

class DaemonTestPeer : public DaemonPeer {
    Q_OBJECT
public:
    explicit DaemonTestPeer(QObject* parent = nullptr);

    // True once at least `n` frames have arrived.
    bool waitForFrames(int n, int guardMs = 10000);
    // The first frame of `method` at or after index `from`; null Json on
    // time-out (the QVERIFY of the caller then fails).
    Json waitForMethod(const QString& method, int from = 0, int guardMs = 10000);
    bool waitForClients(int n, int guardMs = 10000);
};
