/*
 * Converts single JSON values to Qt and C++ types, and throws with the key, the expected kind and
 * the received kind when a value does not fit. Each read exists twice, for the application's Json
 * tree and for simdjson's elements, and the pairs must keep the same refusals because record
 * readers are templates over both. Short vocabulary texts pass through a per-thread table, so that
 * repeated words share one string. keyIndex() serves the loop over a record's members, which keeps
 * the search hint between calls.
 */
#include "wire_read.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// The words met so far on this thread, first come first kept: a vocabulary
// is a few dozen words, and a text longer than a word is no word.
constexpr size_t kSharedWords = 48;
// Counted in UTF-8 bytes, not letters: "é" takes two. It must stay within 255, since an entry's
// size is an unsigned char.
constexpr size_t kMaxWordBytes = 24;

// Only the first `count` entries are meaningful, and in each only the first `size` bytes; the
// bytes are not zero-terminated.
struct SharedWords {
    struct Entry {
        std::array<char, kMaxWordBytes> bytes;
        unsigned char size;
        QString text;
    };
    std::array<Entry, kSharedWords> entries;
    size_t count = 0;
};

QString sharedWord(std::string_view utf8)
{
    // Also protects the copy below, which writes into an array of exactly this many bytes.
    if (utf8.size() > kMaxWordBytes)
        return JsonUtil::qstring(utf8);
    // One table per thread, so lookups and additions need no lock.
    thread_local SharedWords words;
    for (size_t i = 0; i < words.count; ++i) {
        const SharedWords::Entry& e = words.entries[i];
        // Sizes are compared first, so memcmp never reads past the stored word. The match is
        // exact: "Vente" and "vente" are two entries.
        if (e.size == utf8.size() && std::memcmp(e.bytes.data(), utf8.data(), utf8.size()) == 0)
            return e.text;
    }
    QString text = JsonUtil::qstring(utf8);
    // Nothing is evicted: once 48 words are held, a new one is still converted and returned, but
    // converted again at each later use.
    if (words.count < kSharedWords) {
        SharedWords::Entry& e = words.entries[words.count++];
        // The bytes are copied because the view belongs to the caller's JSON value, which the
        // table outlives.
        std::memcpy(e.bytes.data(), utf8.data(), utf8.size());
        e.size = static_cast<unsigned char>(utf8.size());
        e.text = text;
    }
    return text;
}

} // namespace

void WireRead::fail(std::string_view key, const char* expected, const Json& value)
{
    throw ReplyShape::Error("\"" + std::string(key) + "\" : " + expected + " attendu, reçu " +
                            value.type_name());
}

QString WireRead::text(const Json& value, std::string_view key)
{
    if (!value.is_string())
        fail(key, "texte", value);
    return fromStd(value.get_ref<const std::string&>());
}

QString WireRead::word(const Json& value, std::string_view key)
{
    if (!value.is_string())
        fail(key, "texte", value);
    return sharedWord(value.get_ref<const std::string&>());
}

QStringList WireRead::words(const Json& list)
{
    QStringList out;
    out.reserve(qsizetype(list.size()));
    // Unlike word(), an element that is no string does not fail here: it is turned into text by
    // asText() and stays out of the table.
    for (const Json& element : list)
        out << (element.is_string() ? sharedWord(element.get_ref<const std::string&>())
                                    : ReplyShape::asText(element));
    return out;
}

double WireRead::number(const Json& value, std::string_view key)
{
    if (!value.is_number())
        fail(key, "nombre", value);
    return value.get<double>();
}

qint64 WireRead::integer(const Json& value, std::string_view key, qint64 min, qint64 max)
{
    // Must come before the signed test: the library's is_number_integer() is true for unsigned
    // values too, and a value above the qint64 range would wrap if read as signed.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        // A negative max is handled first, because cast to unsigned it would become a huge limit.
        if (max < 0 || u > std::uint64_t(max))
            fail(key, "entier dans les limites", value);
        return qint64(u);
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < min || i > max)
            fail(key, "entier dans les limites", value);
        return i;
    }
    if (value.is_number_float()) {
        // Checked before the conversion: a double outside the qint64 range
        // has no defined integer value (2^63 is exact as a double).
        constexpr double kTwo63 = 9223372036854775808.0;
        // Truncating before the range test means that the result is what gets judged: with a max
        // of 12, 12.9 passes as 12.
        const double t = std::trunc(value.get<double>());
        // The two ends differ on purpose: -2^63 is a valid qint64, 2^63 is not. Infinities and NaN
        // are refused here as well.
        if (!std::isfinite(t) || t >= kTwo63 || t < -kTwo63)
            fail(key, "entier dans les limites", value);
        const qint64 i = qint64(t);
        if (i < min || i > max)
            fail(key, "entier dans les limites", value);
        return i;
    }
    fail(key, "nombre", value);
}

qint64 WireRead::wholeInteger(const Json& value, std::string_view key, qint64 min, qint64 max)
{
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The finite test is needed on its own, since an infinity equals its own truncation.
        // Integers skip this block, having no fraction.
        if (!std::isfinite(d) || std::trunc(d) != d)
            fail(key, "entier", value);
    }
    return integer(value, key, min, max);
}

int WireRead::keyIndex(std::string_view key, const std::string_view* keys, int count, int& hint)
{
    // From the hint (the key after the last one met: members mostly come in
    // the same order), round once; no division in this loop.
    int i = hint < count ? hint : 0;
    // With 4 keys, a hint of 2 and the key at 1, the search visits 2, 3, 0, 1, returns 1 and
    // leaves the hint at 2. An unknown key costs a full round and leaves the hint unchanged, so
    // the next known key is still sought from the same place.
    for (int step = 0; step < count; ++step) {
        if (keys[i] == key) {
            hint = i + 1 < count ? i + 1 : 0;
            return i;
        }
        if (++i == count)
            i = 0;
    }
    return -1;
}

void WireRead::fail(std::string_view key, const char* expected, const JsonElement& value)
{
    throw ReplyShape::Error("\"" + std::string(key) + "\" : " + expected + " attendu, reçu " +
                            JsonUtil::kindName(value));
}

QString WireRead::text(const JsonElement& value, std::string_view key)
{
    std::string_view utf8;
    if (value.get_string().get(utf8) != simdjson::SUCCESS)
        fail(key, "texte", value);
    return JsonUtil::qstring(utf8);
}

QString WireRead::word(const JsonElement& value, std::string_view key)
{
    std::string_view utf8;
    if (value.get_string().get(utf8) != simdjson::SUCCESS)
        fail(key, "texte", value);
    return sharedWord(utf8);
}

QStringList WireRead::words(const JsonElement& list)
{
    // value_unsafe() skips simdjson's error check, so the caller must already know that this is an
    // array.
    const simdjson::dom::array elements = list.get_array().value_unsafe();
    QStringList out;
    out.reserve(qsizetype(elements.size()));
    for (const JsonElement element : elements) {
        const std::optional<std::string_view> utf8 = JsonUtil::textOf(element);
        out << (utf8 ? sharedWord(*utf8) : ReplyShape::asText(element));
    }
    return out;
}

double WireRead::number(const JsonElement& value, std::string_view key)
{
    // The switch on the type is what permits the unchecked reads: each case takes out exactly the
    // type it tested. An integer beyond 2^53 may be rounded as it becomes a double.
    switch (value.type()) {
    case simdjson::dom::element_type::INT64:
        return double(value.get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(value.get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return value.get_double().value_unsafe();
    default:
        fail(key, "nombre", value);
    }
}

qint64 WireRead::integer(const JsonElement& value, std::string_view key, qint64 min, qint64 max)
{
    switch (value.type()) {
    // simdjson gives this type to positive integers too whenever they fit, so one comparison with
    // both bounds is enough.
    case simdjson::dom::element_type::INT64: {
        const qint64 i = value.get_int64().value_unsafe();
        if (i < min || i > max)
            fail(key, "entier dans les limites", value);
        return i;
    }
    case simdjson::dom::element_type::UINT64:
        // Above the qint64 range, so above any max.
        fail(key, "entier dans les limites", value);
    case simdjson::dom::element_type::DOUBLE: {
        constexpr double kTwo63 = 9223372036854775808.0;
        // Same order as in the tree version: truncate, check against the qint64 range, convert,
        // then apply the caller's bounds. 1.5e3 arrives here and gives 1500.
        const double t = std::trunc(value.get_double().value_unsafe());
        if (!std::isfinite(t) || t >= kTwo63 || t < -kTwo63)
            fail(key, "entier dans les limites", value);
        const qint64 i = qint64(t);
        if (i < min || i > max)
            fail(key, "entier dans les limites", value);
        return i;
    }
    default:
        fail(key, "nombre", value);
    }
}

qint64 WireRead::wholeInteger(const JsonElement& value, std::string_view key, qint64 min,
                              qint64 max)
{
    if (value.type() == simdjson::dom::element_type::DOUBLE) {
        const double d = value.get_double().value_unsafe();
        if (!std::isfinite(d) || std::trunc(d) != d)
            fail(key, "entier", value);
    }
    // A double that passed, such as 12.0, goes through the DOUBLE case of integer(), which applies
    // the bounds; a value that is no number is refused there too.
    return integer(value, key, min, max);
}
