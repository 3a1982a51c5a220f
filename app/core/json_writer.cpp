/*
 * Appends JSON text to the end of a caller's string, keeping what is already there. append() walks
 * the value recursively; keys and texts go through appendString(), which copies plain stretches
 * whole and breaks off only where a byte needs an escape.
 */
#include "json_writer.h"

#include "utf8_sequence.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Bytes written as they are, in runs: printable ASCII but '"' and '\\'.
constexpr std::array<bool, 256> kPlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// Whether the eight bytes at `p` are all plain (kPlainBytes), tested at once:
// no high bit, none below 0x20, none equal to '"' or '\\'.
bool eightPlainBytes(const char* p)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    // A zero byte borrows when 1 is subtracted, which sets its high bit. The borrow can mark the
    // byte above it as well, but only when a real hit lies below, so the test against zero stays
    // exact.
    const auto hasZeroByte = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    uint64_t word;
    // memcpy allows any alignment; the caller must have checked that eight bytes remain.
    std::memcpy(&word, p, sizeof word);
    const uint64_t belowSpace = (word - kOnes * 0x20) & ~word & kHighs;
    // The XOR turns a byte equal to the character into zero, which hasZeroByte() then finds.
    return ((word & kHighs) | belowSpace | hasZeroByte(word ^ (kOnes * '"')) |
            hasZeroByte(word ^ (kOnes * '\\'))) == 0;
}

// nlohmann's own writing of one value (the rare forms).
void appendThroughNlohmann(std::string& out, const Json& value)
{
    nlohmann::detail::serializer<Json> writer(nlohmann::detail::output_adapter<char>(out), ' ',
                                              Json::error_handler_t::replace);
    // Neither indented nor forced to ASCII, to match the compact form written here.
    writer.dump(value, false, false, 0);
}

template <class Number> void appendNumber(std::string& out, Number n)
{
    // The longest 64-bit integers, such as -9223372036854775808, take 20 characters, so to_chars
    // cannot run out of room and `error` needs no test.
    char buffer[24];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, end);
}

} // namespace

void JsonWriter::appendString(std::string& out, std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // Remembered so that a string found invalid halfway can be taken back, opening quote included.
    const size_t start = out.size();
    out += '"';
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    const char* run = p;
    while (p != end) {
        if (end - p >= 8 && eightPlainBytes(p)) {
            p += 8;
            continue;
        }
        const auto c = uint8_t(*p);
        if (kPlainBytes[c]) {
            ++p;
            continue;
        }
        if (c >= 0x80) {
            const int length = Utf8::sequenceLength(p, end);
            if (length == 0) {
                // nlohmann decides how invalid bytes are replaced: the
                // whole string goes to it.
                out.resize(start);
                appendThroughNlohmann(out, Json(std::string(utf8)));
                return;
            }
            // A well-formed sequence stays in the run and is copied unescaped.
            p += length;
            continue;
        }
        // Flushes the plain bytes before the escape, to keep the order.
        out.append(run, p);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
        run = ++p;
    }
    out.append(run, p);
    out += '"';
}

void JsonWriter::append(std::string& out, const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.get_ref<const Json::object_t&>()) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, key);
            out += ':';
            append(out, member);
        }
        out += '}';
        return;
    }
    case Json::value_t::array: {
        out += '[';
        bool first = true;
        for (const Json& item : value.get_ref<const Json::array_t&>()) {
            if (!first)
                out += ',';
            first = false;
            append(out, item);
        }
        out += ']';
        return;
    }
    case Json::value_t::string:
        appendString(out, value.get_ref<const std::string&>());
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Json::value_t::null:
        out += "null";
        return;
    case Json::value_t::number_integer:
        appendNumber(out, value.get<std::int64_t>());
        return;
    case Json::value_t::number_unsigned:
        appendNumber(out, value.get<std::uint64_t>());
        return;
    case Json::value_t::number_float: {
        const double x = value.get<double>();
        // Must come before the formatting, which takes finite numbers only.
        if (!std::isfinite(x)) {
            out += "null";
            return;
        }
        char buffer[64];
        // nlohmann's to_chars returns the end of the text and keeps a mark of the floating kind:
        // 1.0 is written "1.0", not "1".
        out.append(buffer, nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, x));
        return;
    }
    default: // binary, discarded
        appendThroughNlohmann(out, value);
        return;
    }
}
