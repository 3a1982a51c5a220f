#pragma once
// The time of a window's first frame on standard output, as
// "first-frame <steady-clock ns> <where>": how the start-up benchmark times
// the shipped program and the bare Qt Quick program it is held against.
// Header only and Qt alone, so that the bare program stays bare.

#include <QMetaObject>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace FirstFrameReport {

// `where` is asked on the GUI thread when the first frame has been shown.
inline void attach(QQuickWindow& window, std::function<QByteArray()> where)
{
    auto seen = std::make_shared<bool>(false);
    // frameSwapped comes from the render thread when there is one: take the
    // time there, write on the GUI thread.
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, seen, where = std::move(where)] {
            const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
            QMetaObject::invokeMethod(&window, [seen, ns, where] {
                if (*seen)
                    return;
                *seen = true;
                std::printf("first-frame %lld %s\n", static_cast<long long>(ns),
                            where().constData());
                std::fflush(stdout);
            });
        },
        Qt::DirectConnection);
}

} // namespace FirstFrameReport
