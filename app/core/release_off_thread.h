#pragma once
// A large value dropped on a worker of Qt's global pool: a holder that
// replaces a list of thousands of records does not wait on the GUI thread
// for each of their blocks to be freed. Only for values whose shared parts
// count their owners atomically (Qt's implicitly shared types, and records
// made of them), since other threads may still hold copies.

#include <QRunnable>
#include <QThreadPool>

#include <utility>

template <class T>
void releaseOffThread(T&& value)
{
    QThreadPool::globalInstance()->start(
        QRunnable::create([dropped = std::forward<T>(value)]() mutable { dropped = {}; }));
}
