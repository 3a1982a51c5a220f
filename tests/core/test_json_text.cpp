// The reader and the writer of JSON text against nlohmann: the same values
// (kinds of number included), the same key order, the same texts refused,
// the same text written. The reader is simdjson's; where it refuses more
// than nlohmann (whole numbers beyond 64 bits) that is tested on its own.

#include "core/json.h"
#include "core/json_document.h"
#include "core/json_object_text.h"
#include "support/test_main.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// nlohmann's reading of `text`, or nullopt when it refuses it.
std::optional<Json> reference(const std::string& text)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<Json> ours(const std::string& text)
{
    try {
        return JsonUtil::parse(std::string_view(text));
    } catch (const JsonUtil::ParseError&) {
        return std::nullopt;
    }
}

bool sameNumbers(const Json& a, const Json& b)
{
    // simdjson keeps no sign on a whole zero: "-0" reads as 0, unsigned.
    if (a.is_number_integer() && b.is_number_integer() && a == 0 && b == 0)
        return true;
    return false;
}

// Equal values of equal kinds, keys in the same order (nlohmann's == takes
// 1 and 1.0 for the same).
bool sameTree(const Json& a, const Json& b)
{
    if (a.type() != b.type())
        return sameNumbers(a, b);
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
    if (a.is_number_float())
        return a.dump() == b.dump(); // -0.0 and 0.0 differ here
    return a == b;
}

// A whole number (no fraction, no exponent) outside both 64-bit ranges,
// which nlohmann reads as a double and simdjson refuses.
bool hasWholeNumberBeyond64Bits(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto after = [&](size_t back, const char* chars) {
            return i >= back && std::strchr(chars, text[i - back]) != nullptr;
        };
        if (!std::isdigit(uchar(text[i])) || after(1, "0123456789.eE+") ||
            (after(1, "-") && after(2, "eE")))
            continue;
        size_t end = i;
        while (end < text.size() && std::isdigit(uchar(text[end])))
            ++end;
        if (end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E'))
            continue;
        const std::string digits = text.substr(i, end - i);
        const bool negative = i > 0 && text[i - 1] == '-';
        const std::string limit = negative ? "9223372036854775808" : "18446744073709551615";
        if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit))
            return true;
    }
    return false;
}

int depthOf(const Json& value)
{
    int deepest = 0;
    if (value.is_structured())
        for (const Json& child : value)
            deepest = std::max(deepest, depthOf(child));
    return value.is_structured() ? deepest + 1 : 0;
}

QString agreement(const std::string& text)
{
    const auto expected = reference(text);
    if (expected && depthOf(*expected) > JsonLimits::kMaxDepth)
        return {}; // refused by ours on purpose
    const auto got = ours(text);
    if (expected && !got && hasWholeNumberBeyond64Bits(text))
        return {}; // refused by simdjson, tested on its own
    if (bool(expected) != bool(got))
        return QStringLiteral("%1 by nlohmann, %2 by ours: %3")
            .arg(expected ? "read" : "refused", got ? "read" : "refused",
                 QString::fromStdString(text));
    if (expected && !sameTree(*expected, *got))
        return QStringLiteral("read differently: %1 → %2 / %3")
            .arg(QString::fromStdString(text), QString::fromStdString(expected->dump()),
                 QString::fromStdString(got->dump()));
    return {};
}

const char* const kSamples[] = {
    R"({"id":"devis.list_1767225600123456","status":"ok","result":{"documents":[]}})",
    R"({"event_type":"tool.use","payload":{"name":"fs_read","status":"executing","args":{"n":-3,"x":1.5e-3}}})",
    R"([1,-1,0,-0,0.0,-0.0,1e2,1E+2,1e-2,18446744073709551615,9223372036854775808,-9223372036854775808])",
    // Not a raw string: moc misreads a backslash before a quote in one.
    "{\"texte\":\"Fourniture et pose — 12 m² à 42,75 €\",\"emoji\":\"🧾\","
    "\"échappé\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\ud83e\\uddfe\"}",
    R"(  {"a" : [ true , false , null ] ,"b":{}, "c":[] }  )",
};

// A random tree of every kind of value, strings with escapes, non-ASCII
// and invalid UTF-8 among them.
Json randomTree(std::mt19937& random, int depth)
{
    static const char* const kStrings[] = {"",
                                           "plain",
                                           "é à ç",
                                           "🧾 reçu",
                                           "quote \" and \\ backslash",
                                           "tab\tline\nfeed\r",
                                           "\x01\x1f\x7f",
                                           "bad \xC3",
                                           "\xFF\xFE",
                                           "\xE2\x82 cut",
                                           "\xED\xA0\x80",
                                           "/slash/"};
    static const double kFloats[] = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.5,
                                     0.1,
                                     1e21,
                                     1.2345678901234568e20,
                                     1e-7,
                                     5e-324,
                                     1.7976931348623157e308,
                                     42.75,
                                     1e100,
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity()};
    const int kind = int(random() % (depth > 3 ? 7 : 9));
    switch (kind) {
    case 0:
        return nullptr;
    case 1:
        return random() % 2 == 0;
    case 2:
        return std::int64_t(random()) -
               std::int64_t(1) * (std::int64_t(1) << 31) * std::int64_t(random() % 5);
    case 3:
        return std::uint64_t(random()) << (random() % 33);
    case 4:
        return kFloats[random() % std::size(kFloats)];
    case 5:
    case 6:
        return std::string(kStrings[random() % std::size(kStrings)]);
    case 7: {
        Json array = Json::array();
        for (int i = int(random() % 5); i > 0; --i)
            array.push_back(randomTree(random, depth + 1));
        return array;
    }
    default: {
        Json object = Json::object();
        for (int i = int(random() % 5); i > 0; --i)
            object[kStrings[random() % std::size(kStrings)]] = randomTree(random, depth + 1);
        return object;
    }
    }
}

} // namespace

class TestJsonText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsAsNlohmannDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        const auto row = [](const char* name, const std::string& text) {
            QTest::newRow(name) << QByteArray::fromStdString(text);
        };
        for (const char* sample : kSamples)
            row(sample, sample);
        row("repeated key: first place, last value", R"({"a":1,"b":2,"a":3})");
        row("repeated key in a large object", [] {
            std::string text = "{";
            for (int i = 0; i < 100; ++i)
                text += "\"k" + std::to_string(i % 70) + "\":" + std::to_string(i) + ",";
            return text + "\"end\":true}";
        }());
        row("byte order mark", "\xEF\xBB\xBF{\"a\":1}");
        row("huge number", "[1e400]");
        row("tiny number", "[1e-400, -2e-324, 4.9e-324]");
        row("many digits",
            "[123456789012345678901234567890.5, 0.1000000000000000055511151231257827]");
        row("lone high surrogate", R"(["\ud83e"])");
        row("lone low surrogate", R"(["\uddfe"])");
        row("surrogate then no low one", R"(["\ud83e\u0041"])");
        row("bad escape", R"(["\x"])");
        row("short \\u", R"(["\u12"])");
        row("control character", "[\"a\tb\"]");
        row("overlong UTF-8", "[\"\xC0\xAF\"]");
        row("UTF-8 surrogate", "[\"\xED\xA0\x80\"]");
        row("past U+10FFFF", "[\"\xF4\x90\x80\x80\"]");
        row("cut UTF-8", "[\"\xE2\x82\"]");
        row("lone continuation byte", "[\"\x80\"]");
        row("leading zero", "[01]");
        row("plus sign", "[+1]");
        row("bare dot", "[1.]");
        row("no exponent digits", "[1e]");
        row("trailing comma", "[1,]");
        row("object trailing comma", R"({"a":1,})");
        row("unquoted key", "{a:1}");
        row("two values", "{} {}");
        row("empty", "");
        row("spaces only", "  \n");
        row("true cut", "[tru]");
        row("literal glued", "[truex]");
        row("nested mix", R"([[{"a":[{"b":[[]]}]}],{}])");
    }

    void readsAsNlohmannDoes()
    {
        QFETCH(QByteArray, text);
        const QString difference = agreement(text.toStdString());
        QVERIFY2(difference.isEmpty(), qPrintable(difference.left(600)));
    }

    // nlohmann merges repeated keys with a search through the keys before
    // each one, which takes minutes on a 16 MiB object; this takes one pass.
    void manyKeysAreMergedInOnePass()
    {
        std::string text = "{";
        for (int i = 0; i < 200000; ++i)
            text += "\"key" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        text += "\"key0\":\"again\"}";
        const Json object = JsonUtil::parse(std::string_view(text));
        QCOMPARE(object.size(), size_t(200000));
        QVERIFY(object["key0"] == "again");
        QCOMPARE(object.items().begin().key(), std::string("key0"));
        QCOMPARE(object.get_ref<const Json::object_t&>().back().first, std::string("key199999"));
    }

    // A tree less one key of the outer object: the rest as toJson gives it.
    void treeWithoutAKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("outer key only") << R"({"id":"r_1","a":{"id":2},"b":[{"id":3}]})"
                                        << R"({"a":{"id":2},"b":[{"id":3}]})";
        QTest::newRow("given twice") << R"({"id":1,"b":2,"id":3})" << R"({"b":2})";
        QTest::newRow("repeated other key") << R"({"b":1,"id":1,"b":2})" << R"({"b":2})";
        QTest::newRow("absent") << R"({"b":2})" << R"({"b":2})";
        QTest::newRow("no object") << R"([{"id":1}])" << R"([{"id":1}])";
    }
    void treeWithoutAKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto document = JsonUtil::Document::parse(text.toStdString());
        QCOMPARE(JsonUtil::dump(JsonUtil::toJsonWithout(document.root(), "id")), expected);
    }

    // nlohmann stops at a NUL byte after the value; text after the value is
    // refused here, whatever it is.
    void nothingMayFollowTheValue()
    {
        QVERIFY(reference(std::string("{}\0junk", 7)));
        QVERIFY(!ours(std::string("{}\0junk", 7)));
    }

    // Nesting past the limit is refused where it starts, however deep the
    // text goes (no recursion follows it).
    void deepNestingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::newRow("arrays") << QByteArray("[");
        QTest::newRow("objects") << QByteArray("{\"a\":");
        QTest::newRow("mixed") << QByteArray("[{\"a\":");
    }

    void deepNestingIsRefused()
    {
        QFETCH(QByteArray, opening);
        const std::string text = opening.repeated(1000000 / opening.size()).toStdString();
        QVERIFY_THROWS_EXCEPTION(JsonUtil::ParseError, JsonUtil::parse(std::string_view(text)));
        // and a refused text leaves nothing behind for the next one
        QVERIFY(JsonUtil::parse(std::string_view(R"({"a":{"b":[1]}})")) ==
                Json::parse(R"({"a":{"b":[1]}})"));
    }

    // Exactly 64 levels are read, 65 refused, with the text the link logs.
    void depthLimitIsExact_data()
    {
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("closing");
        QTest::newRow("arrays") << QByteArray("[") << QByteArray("]");
        QTest::newRow("objects") << QByteArray("{\"a\":") << QByteArray("}");
    }
    void depthLimitIsExact()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, closing);
        const auto nested = [&](int depth) {
            return (opening.repeated(depth) + "1" + closing.repeated(depth)).toStdString();
        };
        QVERIFY(depthOf(JsonUtil::parse(std::string_view(nested(JsonLimits::kMaxDepth)))) ==
                JsonLimits::kMaxDepth);
        try {
            JsonUtil::parse(std::string_view(nested(JsonLimits::kMaxDepth + 1)));
            QFAIL("65 levels read");
        } catch (const JsonUtil::ParseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("JSON imbriqué sur plus de 64 niveaux"));
        }
    }

    // What simdjson refuses beyond nlohmann, and the texts of the refusals.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("why");
        QTest::newRow("whole number over 2^64")
            << QByteArray("[18446744073709551616]")
            << QStringLiteral("JSON invalide : nombre invalide ou hors limites");
        QTest::newRow("whole number under -2^63")
            << QByteArray("{\"n\":-9223372036854775809}")
            << QStringLiteral("JSON invalide : nombre invalide ou hors limites");
        QTest::newRow("cut") << QByteArray("{\"id\":\"crm.list_1\",\"result\":{")
                             << QStringLiteral("JSON invalide : structure invalide ou texte coupé");
        QTest::newRow("cut string") << QByteArray("[\"abc")
                                    << QStringLiteral("JSON invalide : chaîne non terminée");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("JSON invalide : aucune valeur");
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xFF\"]")
                                       << QStringLiteral("JSON invalide : UTF-8 invalide");
        QTest::newRow("over the size limit")
            << QByteArray(JsonLimits::kMaxMessageBytes + 1, ' ')
            << QStringLiteral("texte JSON de %1 octets, au-delà de la limite de %2")
                   .arg(JsonLimits::kMaxMessageBytes + 1)
                   .arg(JsonLimits::kMaxMessageBytes);
    }
    void refusalsSayWhy()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, why);
        try {
            JsonUtil::Document::parse(text);
            QFAIL("read");
        } catch (const JsonUtil::ParseError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), why);
        }
    }

    // A document read on demand gives the same values as its tree, stays
    // valid when moved, and a refused text leaves the next one unharmed.
    void documentsAreReadOnDemand()
    {
        JsonUtil::Document first = JsonUtil::Document::parse(
            QByteArray(R"({"result":{"documents":[{"id":"d1","n":2}],"total":1.5}})"));
        JsonUtil::Document moved = std::move(first);
        QCOMPARE(QString::fromUtf8(JsonUtil::kindName(first.root())), QStringLiteral("null"));
        QVERIFY_THROWS_EXCEPTION(JsonUtil::ParseError, JsonUtil::Document::parse(QByteArray("[1,")));
        const JsonUtil::Document second = JsonUtil::Document::parse(QByteArray(R"(["autre"])"));
        const JsonElement documents = moved.root()["result"]["documents"].value();
        QCOMPARE(QString::fromUtf8(JsonUtil::kindName(documents)), QStringLiteral("array"));
        QCOMPARE(*JsonUtil::textOf(documents.at(0)["id"].value()), std::string_view("d1"));
        QVERIFY(JsonUtil::toJson(moved.root()) ==
                Json::parse(R"({"result":{"documents":[{"id":"d1","n":2}],"total":1.5}})"));
        QCOMPARE(*JsonUtil::textOf(second.root().at(0).value()), std::string_view("autre"));
    }

    void writesAsNlohmannDoes()
    {
        std::mt19937 random(20260102);
        for (int i = 0; i < 3000; ++i) {
            const Json tree = randomTree(random, 0);
            const std::string expected = tree.dump(-1, ' ', false, Json::error_handler_t::replace);
            QCOMPARE(JsonUtil::dumpUtf8(tree), expected);
            // and the written text is read back as nlohmann reads it
            const QString difference = agreement(expected);
            QVERIFY2(difference.isEmpty(), qPrintable(difference.left(600)));
        }
        QCOMPARE(JsonUtil::dump(Json{{"clé", "été"}}), QStringLiteral("{\"clé\":\"été\"}"));
    }

    // Plain runs are written eight bytes at a time: every byte value at every
    // place of a run, and after runs of every length, is written as
    // nlohmann writes it.
    void writesEveryByteAmidPlainRunsAsNlohmannDoes()
    {
        for (int byte = 0; byte < 256; ++byte)
            for (size_t before = 0; before <= 17; ++before) {
                std::string text(before, 'a');
                text += char(byte);
                if (byte == 0xC3) // a whole sequence too: "é"
                    text += '\xA9';
                text += std::string(17 - before, 'z');
                const Json value(text);
                QCOMPARE(JsonUtil::dumpUtf8(value),
                         value.dump(-1, ' ', false, Json::error_handler_t::replace));
            }
    }

    // A QString (a frame as the socket hands it) reads as its UTF-8 does,
    // whether it is all ASCII or not, one after another on one thread.
    void aTextReadsAsItsUtf8()
    {
        const QString texts[] = {
            QStringLiteral("{\"id\":\"crm.list_1\",\"result\":{\"n\":[1,2.5,null]}}"),
            QStringLiteral("{\"nom\":\"Société Générale\",\"note\":\"déjà vu ✓\"}"),
            QStringLiteral("{\"id\":\"x\"}"),
            QStringLiteral("{\"a\":\"\\u00e9\"}"),
            QStringLiteral("{\"a\":\"") + QChar(0xD800) + QStringLiteral("\"}"),
            QStringLiteral("{\"cut\":"),
            QStringLiteral("{\"cut\":\"é"),
        };
        for (const QString& text : texts) {
            const QByteArray utf8 = text.toUtf8();
            std::optional<Json> expected;
            std::optional<Json> got;
            try {
                expected = Json::parse(utf8.toStdString());
            } catch (const Json::exception&) {
            }
            try {
                got = JsonUtil::parse(text);
            } catch (const JsonUtil::ParseError&) {
            }
            QVERIFY2(expected.has_value() == got.has_value(), qPrintable(text));
            if (expected)
                QCOMPARE(got->dump(), expected->dump());
        }
    }

    // Texts damaged at random (a byte changed, added or dropped) are read, or
    // refused, as nlohmann does.
    void damagedTextsAgree()
    {
        std::mt19937 random(20260101);
        const std::string alphabet = "{}[]\":,.-+eE0123456789\\u tfnlrsa\xC3\xA9\x80\xFF\n";
        int checked = 0;
        for (const char* sample : kSamples) {
            for (int round = 0; round < 3000; ++round) {
                std::string text = sample;
                for (int edits = 1 + int(random() % 3); edits > 0; --edits) {
                    const size_t at = random() % (text.size() + 1);
                    const char c = alphabet[random() % alphabet.size()];
                    switch (random() % 3) {
                    case 0:
                        if (at < text.size())
                            text[at] = c;
                        break;
                    case 1:
                        text.insert(text.begin() + qsizetype(at), c);
                        break;
                    default:
                        if (at < text.size())
                            text.erase(at, 1);
                    }
                }
                const QString difference = agreement(text);
                QVERIFY2(difference.isEmpty(), qPrintable(difference.left(600)));
                ++checked;
            }
        }
        QCOMPARE(checked, 15000);
    }

    // An object kept as its text: the same tree back, from a tree or from a
    // document, equal across the two writers (their digits may differ), and
    // empty only for {}.
    void objectsKeptAsTextGiveTheirTreeBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "{}";
        QTest::newRow("a text") << "{'siret':'83214567800019'}";
        QTest::newRow("numbers of every kind")
            << "{'n':1.0,'z':-0,'u':18446744073709551615,'i':-12,'d':2.5e-8,'e':1e300}";
        QTest::newRow("escapes and accents") << "{'s':'é\\u0001\\'\\\\/','k\\u00e9':null}";
        QTest::newRow("nested, keys in their order") << "{'z':[1,{'x':[]},{}],'a':{'b':{'c':true}}}";
    }

    void objectsKeptAsTextGiveTheirTreeBack()
    {
        QFETCH(QString, text);
        const std::string utf8 = text.replace(u'\'', u'"').toStdString();
        const Json tree = JsonUtil::parse(std::string_view(utf8));
        const JsonUtil::Document document = JsonUtil::Document::parse(std::string_view(utf8));
        const JsonObjectText fromTree = JsonObjectText::of(tree);
        const JsonObjectText fromDocument = JsonObjectText::of(document.root());
        QCOMPARE(fromTree.tree().dump(), tree.dump());
        QCOMPARE(fromDocument.tree().dump(), tree.dump());
        QVERIFY(fromTree == fromDocument);
        QCOMPARE(fromTree.isEmpty(), tree.empty());
        QVERIFY(JsonObjectText().tree() == Json::object());
        QVERIFY(!(fromTree == JsonObjectText::of(Json{{"autre", 1}})));
    }
};

QUORVAL_TEST_MAIN(TestJsonText)
#include "test_json_text.moc"
