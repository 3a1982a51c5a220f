/*
 * Parses one JSON text by recursive descent: document() skips a byte order mark and the
 * surrounding space, and readValue() picks a reader from the first byte, with arrays and objects
 * calling it again for their contents. The readers share the cursor m_p and on success leave it
 * just past what they consumed. Objects gather their members in per-depth vectors that belong to
 * the thread and outlive the parse. A fault leaves as an exception, and document() empties those
 * vectors before passing it on.
 */
#include "json_parser.h"

#include "utf8_sequence.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Bytes that a string copies as they are: everything but '"', '\\', the
// control characters and the bytes of multi-byte UTF-8 sequences.
constexpr std::array<bool, 256> kPlainStringBytes = [] {
    std::array<bool, 256> plain{};
    // The bytes from 0x80 up stay false from the initialisation, which sends them to the UTF-8
    // check. 0x7F counts as plain, since JSON bars only the control characters below 0x20.
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

// Objects up to this size look for a repeated key by comparing keys pairwise,
// larger ones through a hash table.
constexpr size_t kPairwiseKeyCheck = 32;

using Members = std::vector<std::pair<std::string, Json>>;

// Objects gather their members in a vector of their depth before moving them
// into the ordered map at once (that map's pairs have a const key, so each
// growth of it would copy every member). One vector per depth, kept from
// parse to parse on each thread; one grown past this is given back.
constexpr size_t kKeptMemberCapacity = 256;

std::vector<Members>& memberVectors()
{
    // The outermost container has depth 1, so the extra entry makes kMaxDepth itself a valid
    // index. Two parses must not overlap on one thread, as they would gather into the same
    // vectors.
    thread_local std::vector<Members> vectors(size_t(JsonLimits::kMaxDepth) + 1);
    return vectors;
}

// Reads one text once: neither the cursor nor the depth is ever reset. The text is pointed at, not
// copied, so it must outlive the parser.
class Parser {
public:
    explicit Parser(std::string_view text)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size())
    {
    }

    Json document()
    {
        // A UTF-8 byte order mark is skipped, as nlohmann does.
        if (m_end - m_p >= 3 && m_p[0] == '\xEF' && m_p[1] == '\xBB' && m_p[2] == '\xBF')
            m_p += 3;
        try {
            skipSpace();
            Json value = readValue();
            skipSpace();
            // Only space may follow the value: "1 2" is refused at byte 2.
            if (m_p != m_end)
                fail("texte après la valeur");
            return value;
        } catch (...) {
            // What the objects left open had gathered goes now.
            for (int depth = 0; depth <= m_deepest; ++depth)
                release(m_members[size_t(depth)]);
            throw;
        }
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        // The offset counts from the start of the text, byte order mark included.
        throw JsonUtil::ParseError("JSON invalide à l'octet " + std::to_string(m_p - m_begin) +
                                   " : " + what);
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    Json readValue()
    {
        if (m_p == m_end)
            fail("valeur attendue");
        switch (*m_p) {
        case '{':
            return readObject();
        case '[':
            return readArray();
        case '"':
            // readString() starts after the opening quote, whereas the other readers start on
            // their first byte.
            ++m_p;
            return Json(readString());
        case 't':
            return readLiteral("true", Json(true));
        case 'f':
            return readLiteral("false", Json(false));
        case 'n':
            return readLiteral("null", Json(nullptr));
        default:
            // Whatever starts no other value ends here too; readNumber() refuses it unless it
            // begins with a digit or a minus sign.
            return readNumber();
        }
    }

    Json readLiteral(std::string_view word, Json value)
    {
        // The length is tested first so that the comparison cannot run past the end. What follows
        // the word is the caller's to judge: "truex" is refused at the x, where a separator or the
        // end is due.
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            fail("valeur attendue");
        m_p += word.size();
        return value;
    }

    void enter()
    {
        // Only containers count towards the depth, which also bounds the recursion. The throw
        // comes before m_deepest is raised, so m_deepest stays a valid index into m_members for
        // the cleanup in document().
        if (++m_depth > JsonLimits::kMaxDepth)
            throw JsonUtil::ParseError("JSON imbriqué sur plus de " +
                                       std::to_string(JsonLimits::kMaxDepth) + " niveaux");
        m_deepest = std::max(m_deepest, m_depth);
    }

    static void release(Members& members)
    {
        // clear() would keep the capacity; swapping with an empty temporary frees it.
        if (members.capacity() > kKeptMemberCapacity)
            Members().swap(members);
        else
            members.clear();
    }

    Json readArray()
    {
        enter();
        ++m_p;
        Json array(Json::value_t::array);
        // Elements go straight into the value's own vector, so closing the array copies nothing.
        auto& items = array.get_ref<Json::array_t&>();
        skipSpace();
        // The empty array is settled here, so the loop can demand a value after each comma: "[1,]"
        // fails in readValue() at the bracket.
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            --m_depth;
            return array;
        }
        for (;;) {
            skipSpace();
            items.push_back(readValue());
            skipSpace();
            if (m_p == m_end)
                fail("« ] » attendu");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != ']')
                fail("« , » ou « ] » attendu");
            ++m_p;
            --m_depth;
            return array;
        }
    }

    Json readObject()
    {
        enter();
        ++m_p;
        Json object(Json::value_t::object);
        // Only one object per depth is open at a time, so siblings can take turns with the same
        // vector.
        Members& members = m_members[size_t(m_depth)];
        members.clear();
        skipSpace();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            --m_depth;
            return object;
        }
        for (;;) {
            skipSpace();
            // This also refuses a trailing comma, as in {"a":1,}, because a key must follow it.
            if (m_p == m_end || *m_p != '"')
                fail("clé attendue");
            ++m_p;
            std::string key = readString();
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                fail("« : » attendu");
            ++m_p;
            skipSpace();
            // readValue() finishes before emplace_back touches the vector, and std::move alone
            // does not empty the key. Objects inside the value fill vectors of greater depth, so
            // this one does not change meanwhile.
            members.emplace_back(std::move(key), readValue());
            skipSpace();
            if (m_p == m_end)
                fail("« } » attendu");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != '}')
                fail("« , » ou « } » attendu");
            ++m_p;
            --m_depth;
            // Must come before the map is filled: its emplace_back is the plain vector's and does
            // not look for an existing key.
            mergeRepeatedKeys(members);
            auto& map = object.get_ref<Json::object_t&>();
            map.reserve(members.size());
            for (auto& [k, v] : members)
                map.emplace_back(std::move(k), std::move(v));
            // The members are only moved-from shells by now; this drops them and gives back an
            // oversized vector.
            release(members);
            return object;
        }
    }

    // A key given twice keeps its first place and takes its last value.
    static void mergeRepeatedKeys(Members& members)
    {
        const size_t n = members.size();
        bool repeated = false;
        // At 32 keys this is at most 496 comparisons (32 * 31 / 2), with no allocation. Both
        // searches stop at the first repeat, as one is enough to require the merge.
        if (n <= kPairwiseKeyCheck) {
            for (size_t i = 1; i < n && !repeated; ++i)
                for (size_t j = 0; j < i && !repeated; ++j)
                    repeated = members[i].first == members[j].first;
        } else {
            // The views point into the keys of `members`, which stays unchanged while this table
            // lives.
            std::unordered_map<std::string_view, size_t> seen;
            seen.reserve(n);
            for (size_t i = 0; i < n && !repeated; ++i)
                repeated = !seen.emplace(members[i].first, i).second;
        }
        if (!repeated)
            return;
        // With the members a:1, b:2, a:3 the second a finds place 0 and overwrites its value,
        // giving a:3, b:2.
        Members merged;
        std::unordered_map<std::string, size_t> place;
        for (auto& [key, value] : members) {
            // `place` takes its own copy of the key, which leaves the original intact for the move
            // into `merged`.
            const auto [it, fresh] = place.emplace(key, merged.size());
            if (fresh)
                merged.emplace_back(std::move(key), std::move(value));
            else
                merged[it->second].second = std::move(value);
        }
        // Replaces the contents of the per-depth vector, not the vector object, so the reference
        // held by readObject() remains valid.
        members = std::move(merged);
    }

    // After the opening quote; leaves m_p after the closing one.
    std::string readString()
    {
        std::string out;
        // `run` marks the first byte not yet copied to `out`. Plain bytes and checked UTF-8
        // sequences only extend the run; an escape or the closing quote flushes it.
        const char* run = m_p;
        for (;;) {
            // The cast keeps a byte from 0x80 up from becoming a negative index where char is
            // signed.
            while (m_p != m_end && kPlainStringBytes[uint8_t(*m_p)])
                ++m_p;
            if (m_p == m_end)
                fail("chaîne non terminée");
            const auto c = uint8_t(*m_p);
            if (c == '"') {
                out.append(run, m_p);
                ++m_p;
                return out;
            }
            if (c == '\\') {
                out.append(run, m_p);
                ++m_p;
                readEscape(out);
                // The next run starts past the escape: a\nb is appended as "a", a line feed, then
                // "b".
                run = m_p;
                continue;
            }
            if (c < 0x20)
                fail("caractère de contrôle dans une chaîne");
            // The sequence is stepped over and stays in the run, to be copied with its neighbours.
            skipUtf8Sequence();
        }
    }

    // One multi-byte UTF-8 sequence, checked.
    void skipUtf8Sequence()
    {
        const int length = Utf8::sequenceLength(m_p, m_end);
        if (length == 0)
            fail("UTF-8 invalide");
        m_p += length;
    }

    void readEscape(std::string& out)
    {
        if (m_p == m_end)
            fail("chaîne non terminée");
        const char c = *m_p++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out.push_back(c);
            return;
        case 'b':
            out.push_back('\b');
            return;
        case 'f':
            out.push_back('\f');
            return;
        case 'n':
            out.push_back('\n');
            return;
        case 'r':
            out.push_back('\r');
            return;
        case 't':
            out.push_back('\t');
            return;
        case 'u':
            break;
        default:
            // Steps back so that the reported offset is that of the bad letter, not of the byte
            // after it.
            --m_p;
            fail("échappement invalide");
        }
        char32_t code = readHex4();
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                fail("demi-code UTF-16 sans sa seconde moitié");
            m_p += 2;
            const char32_t low = readHex4();
            if (low < 0xDC00 || low > 0xDFFF)
                fail("demi-code UTF-16 sans sa seconde moitié");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            fail("demi-code UTF-16 sans sa première moitié");
        }
        appendUtf8(out, code);
    }

    char32_t readHex4()
    {
        // One test for all four digits lets the loop read without checking for the end.
        if (m_end - m_p < 4)
            fail("échappement \\u incomplet");
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = *m_p++;
            // Makes room for the next digit, highest first: 00E9 ends as 0xE9.
            code <<= 4;
            if (h >= '0' && h <= '9')
                code |= char32_t(h - '0');
            else if (h >= 'a' && h <= 'f')
                code |= char32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F')
                code |= char32_t(h - 'A' + 10);
            else
                fail("échappement \\u invalide");
        }
        return code;
    }

    static void appendUtf8(std::string& out, char32_t code)
    {
        // The lead byte tells the length and each further byte carries six bits: 0xE9 becomes 0xC3
        // 0xA9. Callers must not pass a surrogate half, which would be encoded as if it were a
        // character.
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }

    bool digitAt() const { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; }

    void digits()
    {
        // At least one digit is required, which refuses "1.", "1e" and "1e+".
        if (!digitAt())
            fail("nombre invalide");
        while (digitAt())
            ++m_p;
    }

    // As nlohmann reads numbers: a whole number that fits is unsigned when
    // not negative and signed when negative; anything else is a double, and
    // a double too large is refused (too small becomes 0).
    Json readNumber()
    {
        const char* start = m_p;
        // Reading *m_p needs no end check, as readValue() has already made it.
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        // A leading zero stands alone: in "01" the number ends after the 0 and the caller refuses
        // the 1.
        if (m_p != m_end && *m_p == '0')
            ++m_p;
        else if (m_p != m_end && *m_p >= '1' && *m_p <= '9')
            digits();
        else
            fail(negative ? "nombre invalide" : "valeur attendue");
        const char* wholeEnd = m_p;
        bool whole = true;
        if (m_p != m_end && *m_p == '.') {
            whole = false;
            ++m_p;
            digits();
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            whole = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            digits();
        }
        // A number without fraction or exponent is tried as an integer first; "-0" becomes the
        // signed integer 0.
        if (whole) {
            std::uint64_t magnitude = 0;
            bool fits = true;
            for (const char* d = negative ? start + 1 : start; d != wholeEnd && fits; ++d) {
                const auto digit = std::uint64_t(*d - '0');
                // Tests the next step before taking it. The last digit of 18446744073709551615
                // passes, but ending in 6 it would not; the product below may then wrap, and goes
                // unused.
                fits = magnitude <= (std::numeric_limits<std::uint64_t>::max() - digit) / 10;
                magnitude = magnitude * 10 + digit;
            }
            // The magnitude of the lowest int64, 9223372036854775808, is one more than the type
            // can hold as a positive number, so that value is returned directly instead of being
            // negated.
            constexpr auto kMinMagnitude =
                std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1;
            if (fits && !negative)
                return Json(magnitude);
            if (fits && magnitude <= kMinMagnitude)
                return Json(magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                       : -std::int64_t(magnitude));
        }
        // Fractions, exponents and whole numbers too large for 64 bits arrive here, such as
        // 18446744073709551616.
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        if (error == std::errc::result_out_of_range)
            value = outOfRange(start);
        else if (error != std::errc() || end != m_p)
            fail("nombre invalide");
        return Json(value);
    }

    // from_chars leaves the value unset when it is out of range: strtod in
    // the C locale tells an underflow (0 or a denormal, kept as nlohmann
    // keeps it) from an overflow (refused, as nlohmann refuses it).
    double outOfRange(const char* start) const
    {
        // Created once and kept for the life of the process. Under the program's own locale,
        // strtod could expect a decimal comma and stop at the point.
        static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        // strtod needs a terminating null, which the viewed text need not have.
        const std::string text(start, m_p);
        const double value = strtod_l(text.c_str(), nullptr, cLocale);
        // 1e400 comes back infinite and is refused, while 1e-400 comes back as 0 and is kept.
        if (!std::isfinite(value))
            fail("nombre trop grand");
        return value;
    }

    const char* const m_begin;
    const char* m_p;
    const char* const m_end;
    // Containers now open. Each successful close lowers it again; after a throw it is left as it
    // stands, since the parse is over.
    int m_depth = 0;
    // Greatest depth entered, and so the last vector that cleanup after a fault has to visit.
    int m_deepest = 0;
    // Sized once: a reference to one level's vector stays valid while
    // deeper objects use theirs.
    std::vector<Members>& m_members = memberVectors();
};

} // namespace

Json JsonParser::parse(std::string_view utf8)
{
    return Parser(utf8).document();
}
