#pragma once
// What every fuzz target shares: the Qt application object the readers
// expect, log lines swallowed (a reader logs what it drops, once per input),
// and the fuzzer's bytes as the types the readers take.

#include "core/json.h"
#include "core/log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace FuzzSupport {

// Makes the application object once; `gui` for targets whose readers need
// a QGuiApplication (offscreen).
inline void start(bool gui = false);

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline std::string_view view(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The bytes read as UTF-8 (invalid sequences become U+FFFD, as every file
// the user picks is read).
inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Takes the first byte of the input as a choice among `count`, or 0 when
// the input is empty.
inline unsigned choose(const uint8_t*& data, size_t& size, unsigned count)
{
    if (size == 0)
        return 0;
    const unsigned choice = data[0] % count;
    ++data;
    --size;
    return choice;
}

// Whether `reread`, a value written and read again, is `original`: the
// same kinds, members in the same order, the same numbers. A non-finite
// number (a JSON text like 1e999 reads as infinity) is written as null.
inline bool sameAfterWriting(const Json& reread, const Json& original)
{
    if (original.is_number_float() && !std::isfinite(original.get<double>()))
        return reread.is_null();
    if (original.is_object()) {
        if (!reread.is_object() || reread.size() != original.size())
            return false;
        auto r = reread.begin();
        for (auto o = original.begin(); o != original.end(); ++o, ++r)
            if (r.key() != o.key() || !sameAfterWriting(r.value(), o.value()))
                return false;
        return true;
    }
    if (original.is_array()) {
        if (!reread.is_array() || reread.size() != original.size())
            return false;
        for (size_t i = 0; i < original.size(); ++i)
            if (!sameAfterWriting(reread[i], original[i]))
                return false;
        return true;
    }
    return reread == original;
}

} // namespace FuzzSupport

#include <QGuiApplication>

inline void FuzzSupport::start(bool gui)
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "quorval-fuzz";
    static char* argv[] = {name, nullptr};
    if (gui) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    } else {
        static QCoreApplication app(argc, argv);
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    Log::setSink([](const QString&) {});
}
