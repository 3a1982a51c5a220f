// JSON from outside against nlohmann's parser: JsonUtil::parse reads what
// nlohmann reads to the same values, kinds of number and key order included,
// refuses what it refuses; JsonUtil::dump writes what nlohmann's compact
// dump writes, and what it writes reads back equal.
//
// Where ours differs on purpose, that difference is checked, not skipped:
// - a text nested deeper than JsonLimits::kMaxDepth is refused;
// - a whole number beyond both 64-bit ranges (nlohmann: a double) is
//   refused, as a number, and nothing else in such a text is;
// - a whole "-0" reads as unsigned 0 (nlohmann: signed 0).

#include "fuzz_support.h"

#include "core/json.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

std::optional<Json> reference(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

struct Ours {
    std::optional<Json> value;
    std::string refusal; // why, when refused
};

Ours ours(std::string_view text)
{
    try {
        return {JsonUtil::parse(text), {}};
    } catch (const JsonUtil::ParseError& e) {
        return {std::nullopt, e.what()};
    }
}

// A whole zero: nlohmann keeps the sign of "-0" in the kind (signed), ours
// reads every whole zero as unsigned.
bool sameZero(const Json& a, const Json& b)
{
    return a.is_number_integer() && b.is_number_integer() && a == 0 && b == 0;
}

// Equal values of equal kinds, keys in the same order, numbers to the bit
// (nlohmann's == takes 1 and 1.0, and 0.0 and -0.0, for the same).
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return sameZero(a, b);
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameTree(*i, *j))
                return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!sameTree(a[i], b[i]))
                return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>();
        const double y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// A text nlohmann read with each whole number (no fraction, no exponent)
// outside both 64-bit ranges, outside its strings, written as 0; the same
// text when it holds none.
std::string withinWholeNumbers(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"') {
            size_t end = i + 1;
            for (; end < text.size() && text[end] != '"'; ++end)
                if (text[end] == '\\')
                    ++end;
            end = std::min(end + 1, text.size());
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        const bool negative = c == '-';
        size_t end = negative ? i + 1 : i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        const std::string_view digits = text.substr(i + negative, end - i - negative);
        const bool whole =
            end == text.size() || (text[end] != '.' && text[end] != 'e' && text[end] != 'E');
        while (end < text.size() && std::strchr("0123456789.eE+-", text[end]))
            ++end;
        const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
        if (whole && (digits.size() > limit.size() ||
                      (digits.size() == limit.size() && digits > limit)))
            out += '0';
        else
            out.append(text.substr(i, end - i));
        i = end;
    }
    return out;
}

int depthOf(const Json& value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const Json& child : value)
            deepest = std::max(deepest, depthOf(child));
    return value.is_structured() ? deepest + 1 : 0;
}

[[noreturn]] void disagree(const char* what)
{
    std::fprintf(stderr, "json_differential: %s\n", what);
    std::abort();
}

void check(std::string_view text)
{
    const Ours read = ours(text);
    const std::optional<Json>& got = read.value;
    // nlohmann takes a NUL byte for the end of the input (C strings); no
    // JSON text holds one, in a string or out of it.
    if (text.find('\0') != std::string_view::npos) {
        if (got)
            disagree("read a text with a NUL byte");
        return;
    }
    const std::optional<Json> expected = reference(text);
    if (expected && depthOf(*expected) > JsonLimits::kMaxDepth) {
        if (got)
            disagree("read a text nested deeper than the limit");
        return;
    }
    if (expected) {
        // Such numbers refused, the rest of the text must agree.
        const std::string within = withinWholeNumbers(text);
        if (within != text) {
            if (got)
                disagree("read a whole number beyond 64 bits");
            if (read.refusal != "JSON invalide : nombre invalide ou hors limites")
                disagree("refused a whole number beyond 64 bits for another reason");
            check(within);
            return;
        }
    }
    if (bool(expected) != bool(got))
        disagree(expected ? "refused a text nlohmann reads" : "read a text nlohmann refuses");
    if (!got)
        return;
    if (!sameTree(*got, *expected))
        disagree("read another value than nlohmann");

    const std::string written = JsonUtil::dumpUtf8(*got);
    if (written != got->dump(-1, ' ', false, Json::error_handler_t::replace))
        disagree("wrote another text than nlohmann's dump");
    const std::optional<Json> reread = reference(written);
    if (!reread || !FuzzSupport::sameAfterWriting(*reread, *got))
        disagree("what it wrote does not read back equal");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    check(FuzzSupport::view(data, size));
    return 0;
}
