// JSON from outside against nlohmann's parser: JsonUtil::parse reads what
// nlohmann reads (below the depth limit: deeper texts are refused on
// purpose) to the same values, kinds of number and key order included,
// refuses what it refuses; JsonUtil::dump writes what nlohmann's compact
// dump writes, and what it writes reads back equal.

#include "fuzz_support.h"

#include "core/json.h"

#include <cstdlib>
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

std::optional<Json> ours(std::string_view text)
{
    try {
        return JsonUtil::parse(text);
    } catch (const JsonUtil::ParseError&) {
        return std::nullopt;
    }
}

// Equal values of equal kinds, keys in the same order, numbers to the bit
// (nlohmann's == takes 1 and 1.0, and 0.0 and -0.0, for the same).
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return false;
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::start();
    const std::string_view text = FuzzSupport::view(data, size);
    const std::optional<Json> got = ours(text);
    // nlohmann takes a NUL byte for the end of the input (C strings); no
    // JSON text holds one, in a string or out of it.
    if (text.find('\0') != std::string_view::npos) {
        if (got)
            disagree("read a text with a NUL byte");
        return 0;
    }
    const std::optional<Json> expected = reference(text);
    if (expected && depthOf(*expected) > JsonLimits::kMaxDepth) {
        if (got)
            disagree("read a text nested deeper than the limit");
        return 0;
    }
    if (bool(expected) != bool(got))
        disagree(expected ? "refused a text nlohmann reads" : "read a text nlohmann refuses");
    if (!got)
        return 0;
    if (!sameTree(*got, *expected))
        disagree("read another value than nlohmann");

    const std::string written = JsonUtil::dumpUtf8(*got);
    if (written != got->dump(-1, ' ', false, Json::error_handler_t::replace))
        disagree("wrote another text than nlohmann's dump");
    const std::optional<Json> reread = reference(written);
    if (!reread || !FuzzSupport::sameAfterWriting(*reread, *got))
        disagree("what it wrote does not read back equal");
    return 0;
}
