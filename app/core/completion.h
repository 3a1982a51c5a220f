#pragma once
// A one-shot result that any number of coroutines can await: completed once
// with a value or failed once with an exception; later attempts are ignored.
// Copies share the same state. Waiters resume synchronously, in the order in
// which they started waiting, from inside complete() / fail().
//
// QCoro::Task has a single awaiter and cannot be shared; this can (the shared
// connect attempt, the identification in flight).
//
// It is also the one way of waiting with a time-out: `waitFor` on a
// completion, `completionOf(task).waitFor(d)` for a task, `pauseFor(d)` for a
// plain pause. Durations are real ones: pass nominal ones through
// Timing::scaled().

#include <QCoroTask>
#include <QTimer>
#include <QVarLengthArray>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

template <class T = void> class Completion {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    struct Waiter {
        std::coroutine_handle<> handle;
        bool* resumedByResult; // set to true when the result (not a time-out) resumed it
    };

    struct State {
        bool done = false;
        std::optional<Value> value;
        std::exception_ptr error;
        // Most completions have one waiter: kept inline, with no allocation.
        QVarLengthArray<Waiter, 1> waiters;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }
    bool sameAs(const Completion& other) const { return m_state == other.m_state; }

    template <class U = T>
    requires(!std::is_void_v<U>) void complete(U value)
    {
        if (m_state->done)
            return;
        m_state->value = std::move(value);
        finish();
    }

    template <class U = T>
    requires std::is_void_v<U>
    void complete()
    {
        if (m_state->done)
            return;
        m_state->value = std::monostate{};
        finish();
    }

    void fail(std::exception_ptr error)
    {
        if (m_state->done)
            return;
        m_state->error = std::move(error);
        finish();
    }

    // co_await c.wait(): the value, or the failure rethrown.
    auto wait() const { return Awaiter{m_state}; }

    // co_await c.waitFor(d): like wait(), but nullopt (void: false) when `d`
    // passes first. A negative duration waits for ever.
    auto waitFor(std::chrono::milliseconds timeout) const { return TimedAwaiter{m_state, timeout}; }

private:
    void finish()
    {
        auto keep = m_state; // a waiter may drop the last other copy
        keep->done = true;
        QVarLengthArray<Waiter, 1> waiters = std::move(keep->waiters);
        keep->waiters.clear();
        for (auto& w : waiters) {
            if (w.resumedByResult)
                *w.resumedByResult = true;
            w.handle.resume();
        }
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back({h, nullptr}); }
        auto await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return *state->value;
        }
    };

    struct TimedAwaiter {
        std::shared_ptr<State> state;
        std::chrono::milliseconds timeout;
        std::unique_ptr<QTimer> timer = {};
        bool suspended = false;
        bool byResult = false;

        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h)
        {
            suspended = true;
            state->waiters.push_back({h, &byResult});
            if (timeout.count() < 0)
                return;
            timer = std::make_unique<QTimer>();
            timer->setSingleShot(true);
            QObject::connect(timer.get(), &QTimer::timeout, [this, h] {
                auto& ws = state->waiters;
                for (auto it = ws.begin(); it != ws.end(); ++it) {
                    if (it->handle == h) {
                        ws.erase(it);
                        break;
                    }
                }
                // Not deleted from inside its own signal.
                timer.release()->deleteLater();
                h.resume();
            });
            timer->start(timeout);
        }
        auto await_resume()
        {
            timer.reset();
            const bool gotResult = !suspended || byResult;
            if (gotResult && state->error)
                std::rethrow_exception(state->error);
            if constexpr (std::is_void_v<T>)
                return gotResult;
            else
                return gotResult ? std::optional<T>(*state->value) : std::optional<T>();
        }
    };

    std::shared_ptr<State> m_state;
};

namespace CompletionDetail {
template <class T> QCoro::Task<> runInto(QCoro::Task<T> task, Completion<T> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            out.complete();
        } else {
            T value = co_await task;
            out.complete(std::move(value));
        }
    } catch (...) {
        out.fail(std::current_exception());
    }
}
} // namespace CompletionDetail

// Runs `task` to its end into a completion, so that a caller can stop
// waiting for it (the task itself goes on; its late result is dropped).
template <class T> Completion<T> completionOf(QCoro::Task<T> task)
{
    Completion<T> out;
    CompletionDetail::runInto<T>(std::move(task), out);
    return out;
}

// co_await pauseFor(d): resumes after `d`. A coroutine whose owner may be
// gone by then checks it (a QPointer) afterwards.
inline auto pauseFor(std::chrono::milliseconds d)
{
    return Completion<>().waitFor(d);
}
