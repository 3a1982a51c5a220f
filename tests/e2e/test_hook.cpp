/*
 * Turns lines from standard input into calls on the router and the window, and writes the answers
 * to standard output. The socket notifier wakes readInput, which cuts the bytes into lines for
 * handle; frames come the other way, from frameSwapped to frameShown, which pays off the frame
 * requests handle has counted. Only the timestamp is taken outside the GUI thread, so the fields
 * are touched by one thread. Names are looked up from the top page down, so an item on a page
 * beneath it is not found.
 */
#include "test_hook.h"

#include "support/qml_find.h"
#include "ui/router.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QSocketNotifier>

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace {

// The top page of the window: the last visible "page_<location>" loader.
QQuickItem* topPage(QQuickWindow& window)
{
    QQuickItem* top = nullptr;
    for (QQuickItem* item : window.contentItem()->childItems()) {
        if (item->objectName().startsWith(QLatin1String("page_")) && item->isVisible())
            top = item;
    }
    return top;
}

QQuickItem* findIn(QQuickItem* root, const QString& name)
{
    return QmlFind::item(root, name, QmlFind::Visibility::VisibleOnly);
}

} // namespace

TestHook::TestHook(QQuickWindow& window, QObject* parent) : QObject(parent), m_window(&window)
{
    // frameSwapped comes from the render thread when there is one: take the
    // time there, answer on the GUI thread.
    connect(&window, &QQuickWindow::frameSwapped, this, [this] {
        const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
        // Called from the render thread this is queued to the GUI thread; without one it runs at
        // once. The time is captured beforehand, so waiting in the queue does not shift it.
        QMetaObject::invokeMethod(this, [this, ns] {
            if (!m_firstFrameSeen) {
                m_firstFrameSeen = true;
                reply("first-frame " + QByteArray::number(ns) + ' '
                      + Router::instance().location().toUtf8());
            }
            frameShown();
        });
    }, Qt::DirectConnection);

    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_input, &QSocketNotifier::activated, this, &TestHook::readInput);
}

void TestHook::readInput()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // A closed pipe stays readable, so a notifier left enabled would fire without end.
    if (n <= 0) {
        // The driver went away: nothing more will be asked.
        m_input->setEnabled(false);
        return;
    }
    m_pending.append(buffer, int(n));
    // A read may end inside a line: "loc" then "ation\nfr" yields the command "location" and keeps
    // "fr" for the next read.
    for (int end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        const QByteArray line = m_pending.left(end).trimmed();
        m_pending.remove(0, end + 1);
        if (!line.isEmpty())
            handle(line);
    }
}

void TestHook::handle(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    const QByteArray& command = words.first();
    if (command == "location") {
        reply("location " + Router::instance().location().toUtf8());
    } else if (command == "go" && words.size() == 2) {
        Router::instance().go(QString::fromUtf8(words[1]));
        reply("go");
    } else if (command == "rect" && words.size() == 2) {
        QQuickItem* item = find(QString::fromUtf8(words[1]));
        if (!item || !m_window) {
            reply("rect none");
            return;
        }
        // Rounds outwards to whole pixels: x 10.4 and width 20 become x 10 and width 21.
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QPoint origin = m_window->mapToGlobal(QPoint(0, 0));
        const QRect r = scene.toAlignedRect().translated(origin);
        reply("rect " + QByteArray::number(r.x()) + ' ' + QByteArray::number(r.y()) + ' '
              + QByteArray::number(r.width()) + ' ' + QByteArray::number(r.height()));
    } else if (command == "prop" && words.size() == 3) {
        QQuickItem* item = find(QString::fromUtf8(words[1]));
        const QVariant value = item ? item->property(words[2].constData()) : QVariant();
        reply(value.isValid() ? "prop " + value.toString().toUtf8() : QByteArray("prop none"));
    } else if (command == "frame") {
        // Counted rather than flagged, so two requests before one swap get two answers. The
        // update() makes a frame come even when nothing in the scene changes.
        ++m_framesAwaited;
        if (m_window)
            m_window->update();
    } else if (command == "quit") {
        QGuiApplication::quit();
    } else {
        reply("error unknown command");
    }
}

void TestHook::frameShown()
{
    for (; m_framesAwaited > 0; --m_framesAwaited)
        reply("frame");
}

QQuickItem* TestHook::find(const QString& objectName) const
{
    QQuickItem* item = m_window ? topPage(*m_window) : nullptr;
    for (const QString& part : objectName.split(u'>')) {
        if (!item)
            break;
        item = findIn(item, part);
    }
    return item;
}

void TestHook::reply(const QByteArray& text)
{
    const QByteArray out = text + '\n';
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    // Standard output to a pipe is buffered in blocks; unflushed, the answer would stay here while
    // the driver waits.
    std::fflush(stdout);
}
