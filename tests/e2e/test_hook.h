#pragma once
// Compiled only into the test variant of the application (QUORVAL_TEST_HOOKS):
// lets the end-to-end test and the start-up benchmark ask the running window
// where things are, one command per line on standard input, one answer per
// line on standard output. The input itself comes from real X11 events
// (xdotool); the hook only reports.
//
//   location                → "location <router location>"
//   go <location>           → "go", once the router went there (stands in for
//                             the home dashboard's shortcuts until it exists)
//   rect <objectName>       → "rect <x> <y> <w> <h>" (screen pixels) or "rect none"
//   prop <objectName> <p>   → "prop <value>" or "prop none"
// An objectName may be a path, "ligne1>designationField": the item named by
// the last part inside the one named by the part before it.
//   frame                   → "frame", once the next frame has been shown
//   quit                    → ends the event loop
//
// Unasked, at the first frame: "first-frame <monotonic ns> <location>".

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQuickItem;
class QSocketNotifier;

class TestHook : public QObject {
    Q_OBJECT
public:
    explicit TestHook(QQuickWindow& window, QObject* parent = nullptr);

private:
    void readInput();
    void handle(const QByteArray& line);
    void frameShown();
    QQuickItem* find(const QString& objectName) const;
    static void reply(const QByteArray& text);

    QPointer<QQuickWindow> m_window;
    QSocketNotifier* m_input = nullptr;
    QByteArray m_pending;
    bool m_firstFrameSeen = false;
    int m_framesAwaited = 0;
};
