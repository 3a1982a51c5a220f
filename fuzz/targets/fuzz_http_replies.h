#pragma once
// What the HTTP reply targets share: a loopback HTTP server that answers
// every request with the fuzzer's status and body, and a task run to its
// end on the event loop.

#include "fuzz_support.h"

#include "support/loopback_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>

#include <cstdlib>
#include <exception>

namespace FuzzHttp {

inline LoopbackHttpServer& server()
{
    static LoopbackHttpServer* s = new LoopbackHttpServer;
    if (!s->isListening())
        std::abort();
    return *s;
}

// The statuses a service answers with, one chosen by the input's first byte.
inline int chooseStatus(const uint8_t*& data, size_t& size)
{
    static constexpr int kStatuses[] = {200, 200, 200, 400, 401, 403, 404, 409, 429, 500, 503};
    return kStatuses[FuzzSupport::choose(data, size, std::size(kStatuses))];
}

// Runs `task` to its end; its failure is rethrown.
template <class T>
void run(QCoro::Task<T> task)
{
    bool done = false;
    std::exception_ptr failure;
    [](QCoro::Task<T> t, bool& d, std::exception_ptr& f) -> QCoro::Task<> {
        try {
            co_await t;
        } catch (...) {
            f = std::current_exception();
        }
        d = true;
    }(std::move(task), done, failure);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!done)
        std::abort(); // a reply read for ever is a hang
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace FuzzHttp
