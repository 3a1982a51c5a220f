#pragma once
// The records of a list member of a reply, read with WireRead::record. A
// long list straight from a reply's document is read over the cores
// (ParallelChunks), each record on one thread; the result, the order and
// the failures are those of a read from first to last.
//
// - all(): one record that cannot be read fails the whole list, with the
//   failure of the first such record.
// - readable(): the records that cannot be read (ReplyShape::Error) are
//   left out; `skipped` counts them and keeps the element and the failure
//   text of the first `kept` of them, for the holder's log.

#include "core/json_document.h"
#include "core/models/wire_read.h"
#include "core/parallel_chunks.h"

#include <QList>

#include <atomic>
#include <exception>
#include <string>
#include <vector>

namespace ListRead {

// Records a chunk of the parallel read: enough to be worth a thread's
// start, few enough to spread a list of a few thousand.
constexpr size_t kChunk = 128;

template <class Value>
struct Skipped {
    struct Record {
        Value element;
        std::string failure;
    };
    int count = 0;
    std::vector<Record> first;
};

namespace detail {

// The records of `list` in order, on this thread; with `skipped`, the
// unreadable ones are counted there and left out, otherwise the first one's
// failure is thrown.
template <class T, class Value>
QList<T> readSerially(const Value& list, Skipped<Value>* skipped, size_t kept)
{
    QList<T> out;
    out.reserve(qsizetype(WireRead::sizeOf(list)));
    for (const auto& element : WireRead::elements(list)) {
        if (!skipped) {
            out.append(WireRead::record<T>(element));
            continue;
        }
        try {
            out.append(WireRead::record<T>(element));
        } catch (const ReplyShape::Error& e) {
            if (size_t(skipped->count++) < kept)
                skipped->first.push_back({element, e.what()});
        }
    }
    return out;
}

template <class T>
QList<T> readInChunks(const JsonElement& list, Skipped<JsonElement>* skipped, size_t kept)
{
    if (WireRead::sizeOf(list) < 2 * kChunk)
        return readSerially<T>(list, skipped, kept);
    std::vector<JsonElement> elements;
    elements.reserve(WireRead::sizeOf(list));
    for (const JsonElement element : WireRead::elements(list))
        elements.push_back(element);
    // Each record read into its own place; the places of the records that
    // could not be read are taken out after.
    QList<T> out(qsizetype(elements.size()));
    T* places = out.data();
    std::vector<std::exception_ptr> failures(elements.size());
    std::atomic<bool> failed{false};
    ParallelChunks::run(elements.size(), kChunk, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            try {
                places[i] = WireRead::record<T>(elements[i]);
            } catch (...) {
                failures[i] = std::current_exception();
                failed.store(true, std::memory_order_relaxed);
                if (!skipped)
                    return; // the list fails: the rest of the chunk is not needed
            }
        }
    });
    if (!failed.load())
        return out;
    QList<T> readable;
    readable.reserve(out.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        if (!failures[i]) {
            readable.append(std::move(places[i]));
            continue;
        }
        if (!skipped)
            std::rethrow_exception(failures[i]);
        try {
            std::rethrow_exception(failures[i]);
        } catch (const ReplyShape::Error& e) {
            if (size_t(skipped->count++) < kept)
                skipped->first.push_back({elements[i], e.what()});
        }
    }
    return readable;
}

} // namespace detail

template <class T>
QList<T> all(const Json& list)
{
    return detail::readSerially<T>(list, static_cast<Skipped<Json>*>(nullptr), 0);
}

template <class T>
QList<T> all(const JsonElement& list)
{
    return detail::readInChunks<T>(list, nullptr, 0);
}

template <class T, class Value>
QList<T> readable(const Value& list, Skipped<Value>& skipped, size_t kept)
{
    if constexpr (std::is_same_v<Value, Json>)
        return detail::readSerially<T>(list, &skipped, kept);
    else
        return detail::readInChunks<T>(list, &skipped, kept);
}

} // namespace ListRead
