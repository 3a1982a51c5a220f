#pragma once
// Waiting for a QCoro task in a test: the event loop runs until the task has
// ended (bounded by a failure guard), then its value is returned or its
// failure rethrown. QCoro::waitFor would hang on a failing task.

#include "core/completion.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QCoroTask>
#include <QTest>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <variant>

namespace TaskWait {

// A request time-out that the link's scaling turns into `realMs`: for the
// requests a fixture makes to bring frames across, whose answer a loaded
// machine may take longer than a shortened default to give.
inline std::chrono::milliseconds unscaledTimeout(int realMs = 10000)
{
    return std::chrono::milliseconds(qint64(realMs / Timing::readinessScale()));
}

template <class T> struct Outcome {
    bool done = false;
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value;
    std::exception_ptr error;
};

template <class T> QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            out->value = co_await task;
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// The task's value; its failure rethrown; std::runtime_error when it is
// still running after `guardMs`.
template <class T> T result(QCoro::Task<T> task, int guardMs = 10000)
{
    auto out = std::make_shared<Outcome<T>>();
    runInto<T>(std::move(task), out);
    if (!out->done)
        (void)QTest::qWaitFor([&] { return out->done; }, guardMs);
    if (!out->done)
        throw std::runtime_error("task still running");
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}

// Waits until `completion` is done: its value, or its failure rethrown.
template <class T> T done(Completion<T> completion, int guardMs = 10000)
{
    return result(
        [](Completion<T> c) -> QCoro::Task<T> { co_return co_await c.wait(); }(completion),
        guardMs);
}

// The text form of the task's failure ("" when it succeeded).
template <class T> QString failureText(QCoro::Task<T> task, int guardMs = 10000)
{
    try {
        result(std::move(task), guardMs);
    } catch (const std::exception& e) {
        return RequestError::textOf(e);
    }
    return QString();
}

} // namespace TaskWait
