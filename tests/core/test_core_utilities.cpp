/*
 * Checks the core helpers one by one, mostly by comparing their results with fixed expected
 * values, and lower casing with Qt's own result. Qt Test runs a slot once for each row of the slot
 * that has the same name plus _data, and the row reaches it through QFETCH. The tests share the
 * process, so the timing scale and the clock source, which are global, are set back at the end of
 * the tests that replace them. The allocator test works on the whole process too and compiles to a
 * skip where glibc is absent.
 */
#include "core/clock.h"
#include "core/french_text.h"
#include "core/json.h"
#include "core/log.h"
#include "core/lower_case.h"
#include "core/models/wire_read.h"
#include "core/platform/malloc_tuning.h"
#include "core/request_error.h"
#include "core/timing.h"
#include "support/test_main.h"

#include <cstdlib>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

class TestCoreUtilities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestErrorTextForms_data()
    {
        // The kind travels as an int, so the enum needs no metatype of its own to be a column.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("general") << int(RequestError::Kind::General)
                                 << QStringLiteral("Daemon non connecté")
                                 << QStringLiteral("Exception: Daemon non connecté");
        QTest::newRow("timeout") << int(RequestError::Kind::Timeout)
                                 << QStringLiteral("Timeout sur devis.list après 60s")
                                 << QStringLiteral("TimeoutException: Timeout sur devis.list après 60s");
        // A transport error shows its message bare, while the two other kinds put a prefix before
        // it.
        QTest::newRow("transport") << int(RequestError::Kind::Transport)
                                   << QStringLiteral("Connection refused")
                                   << QStringLiteral("Connection refused");
    }

    void requestErrorTextForms()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, text);
        const RequestError e = kind == int(RequestError::Kind::General) ? RequestError::general(message)
                               : kind == int(RequestError::Kind::Timeout)
                                   ? RequestError::timeout(message)
                                   : RequestError::transport(message);
        QCOMPARE(e.message(), message);
        QCOMPARE(e.toString(), text);
        QCOMPARE(RequestError::textOf(e), text);
        // what() returns bytes, and they must be UTF-8 for the accents in the messages to survive.
        QCOMPARE(QString::fromUtf8(e.what()), text);
    }

    void onlyTheFirstExceptionPrefixIsRemoved()
    {
        // One call takes off one prefix, so a text wrapped twice keeps the inner one; a text
        // without the prefix comes back unchanged.
        QCOMPARE(RequestError::withoutExceptionPrefix(QStringLiteral("Exception: Exception: x")),
                 QStringLiteral("Exception: x"));
        QCOMPARE(RequestError::withoutExceptionPrefix(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void timingScaleShortensButNeverToZero()
    {
        const double before = Timing::scale();
        Timing::setScale(0.01);
        // 25 s is 25000 ms, and 25000 × 0.01 = 250. 10 ms would come to 0.1 and is raised to 1, so
        // a real delay does not vanish, while a delay of 0 stays 0.
        QCOMPARE(Timing::scaled(std::chrono::seconds(25)).count(), 250);
        QCOMPARE(Timing::scaled(std::chrono::milliseconds(10)).count(), 1);
        QCOMPARE(Timing::scaled(std::chrono::milliseconds(0)).count(), 0);
        Timing::setScale(before);
    }

    void outsideJsonIsLimited_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // nested(3) gives "[[[]]]": valid JSON whose depth is exactly the number asked for, so
        // only the limit can refuse it.
        const auto nested = [](int depth) {
            return QByteArray(depth, '[') + QByteArray(depth, ']');
        };
        // The limit is inclusive: a text of exactly kMaxDepth levels is read, and one more level
        // is refused.
        QTest::newRow("64 levels") << nested(JsonLimits::kMaxDepth) << true;
        QTest::newRow("65 levels") << nested(JsonLimits::kMaxDepth + 1) << false;
        QTest::newRow("objects count too")
            << QByteArray(R"({"a":)").repeated(65) + "1" + QByteArray(65, '}') << false;
        // Brackets inside strings, escaped quotes included, are text.
        QTest::newRow("brackets in a string") << "[\"" + QByteArray(200, '[') + "\\\"[\"]" << true;
        QTest::newRow("not JSON") << QByteArray("{oops") << false;
        // The string holds exactly the permitted number of bytes, and its two quotes take the
        // whole text two bytes over. It is otherwise valid JSON, so the size alone decides.
        QTest::newRow("over the size")
            << "\"" + QByteArray(JsonLimits::kMaxMessageBytes, 'a') + "\"" << false;
    }

    void outsideJsonIsLimited()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        // The flag turns true only if parse returns. Malformed, too deep and too long texts must
        // all raise ParseError, since any other exception would leave this slot uncaught.
        bool parsed = false;
        try {
            JsonUtil::parse(text);
            parsed = true;
        } catch (const JsonUtil::ParseError&) {
        }
        QCOMPARE(parsed, accepted);
    }

    void longOutsideTextIsQuotedCut()
    {
        QCOMPARE(Log::excerpt(QStringLiteral("court")), QStringLiteral("court"));
        const QString cut = Log::excerpt(QString(5000, QLatin1Char('x')));
        QVERIFY(
            cut.startsWith(QString(300, QLatin1Char('x')) + QStringLiteral("… (5000 caractères)")));
        // startsWith alone would accept more text after the note; the exact size shows that the
        // excerpt ends there. The note gives the full length, 5000, and not the length kept.
        QCOMPARE(cut.size(), 300 + QStringLiteral("… (5000 caractères)").size());
    }

    void guillemetsStayWithTheirWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces") << "(ex. « Paiement reçu ») ou" << "(ex. «\u00A0Paiement reçu\u00A0») ou";
        QTest::newRow("no blank") << "«devis»" << "«\u00A0devis\u00A0»";
        // A run of blanks next to a guillemet, whatever its width, becomes a single U+00A0: two
        // spaces on one side and a narrow U+202F on the other give the same result.
        QTest::newRow("several blanks, a narrow one")
            << "«  a\u202F» et « b »" << "«\u00A0a\u00A0» et «\u00A0b\u00A0»";
        QTest::newRow("already kept together") << "«\u00A0a\u00A0»" << "«\u00A0a\u00A0»";
        // A line break beside a guillemet stays as it is and gains no blank, so the text keeps its
        // lines.
        QTest::newRow("at a line's end and start") << "fin «\n» début" << "fin «\n» début";
        // Without a guillemet nothing is touched, not even the double space.
        QTest::newRow("no guillemet") << "Le devis  est prêt" << "Le devis  est prêt";
    }
    void guillemetsStayWithTheirWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FrenchText::withNonBreakingQuotes(text), shown);
    }

    // Held to QString::toLower: the same text for every input (alone, and
    // after what a text already holds), and a shared text left as it was.
    void lowerCaseIsQtsLowerCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lower already") << "dupont 12 @exemple.fr";
        QTest::newRow("ascii capitals") << "Jean-Paul DUPONT [Z]@A.FR";
        QTest::newRow("accented") << "Émile LEFÈVRE";
        QTest::newRow("capital after an accent") << "éA";
        // The full lower case of this letter is an i followed by a combining dot, so the result
        // can be longer than the input.
        QTest::newRow("dotted capital I") << "İSTANBUL";
        QTest::newRow("sharp s and final sigma") << "STRAßE ΟΔΟΣ";
        // The first letter takes two UTF-16 units, which must be converted as a pair and not one
        // by one.
        QTest::newRow("outside the BMP") << "𐐀 DESERET";
        // A NUL is an ordinary character here, in the middle or at the end, and must not cut the
        // text short.
        QTest::newRow("separators") << (QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(0));
    }
    void lowerCaseIsQtsLowerCase()
    {
        QFETCH(QString, text);
        const QString shared = text;
        QCOMPARE(LowerCase::of(text), text.toLower());
        QCOMPARE(text, shared);
        // The text already held is a capital on purpose: appending must lower only what is added
        // and leave the É alone.
        QString joined = QStringLiteral("É");
        LowerCase::appendTo(joined, text);
        QCOMPARE(joined, QStringLiteral("É") + text.toLower());
        // Every short text over a mixed alphabet, against Qt.
        const QString alphabet = QStringLiteral("aZ@[`{Éİß0 ");
        // The base-4 digits of n choose the four letters, and each position draws from its own
        // four neighbours in the alphabet, starting three further on and wrapping round. For n = 1
        // the digits are 1, 0, 0, 0, which gives "Z[É0". The signs @ [ ` { sit just outside A–Z
        // and a–z in ASCII, where a wrong range check would show.
        for (int n = 0; n < 4 * 4 * 4 * 4; ++n) {
            QString s;
            for (int k = n, i = 0; i < 4; ++i, k /= 4)
                s.append(alphabet.at((k % 4 + i * 3) % alphabet.size()));
            QCOMPARE(LowerCase::of(s), s.toLower());
            QString joined;
            LowerCase::appendTo(joined, s);
            QCOMPARE(joined, s.toLower());
        }
    }

    // A shared word is the text itself, past the words kept and past a
    // word's length, and refuses what text() refuses with its message.
    void wordsReadAsTheirTexts()
    {
        // Each tenth word is a run of 25 to 27 equal letters; i = 10 gives 26 times "k". The
        // others repeat after 70, so i = 71 asks again for the "mot 1 é" of i = 1 and must get the
        // same text.
        for (int i = 0; i < 120; ++i) {
            const std::string word = i % 10 == 0 ? std::string(25 + i % 3, char('a' + i % 26))
                                                  : "mot " + std::to_string(i % 70) + " é";
            const JsonUtil::Document document = JsonUtil::Document::parse(Json(word).dump());
            const Json tree = Json(word);
            QCOMPARE(WireRead::word(document.root(), "statut"), WireRead::text(document.root(), "statut"));
            QCOMPARE(WireRead::word(tree, "statut"), WireRead::text(tree, "statut"));
        }
        const JsonUtil::Document number = JsonUtil::Document::parse(std::string_view("12"));
        // Stays empty if nothing is thrown, so the comparison below fails then as well. The name
        // passed in serves to label the value in the message.
        QString refusal;
        try {
            WireRead::word(number.root(), "statut");
        } catch (const ReplyShape::Error& e) {
            refusal = QString::fromUtf8(e.what());
        }
        QCOMPARE(refusal, QStringLiteral("\"statut\" : texte attendu, reçu number"));
    }

    void clocksAreInjectable()
    {
        Clock::setWallMicrosSource([] { return qint64(1767225600123456); });
        QCOMPARE(Clock::wallMicros(), qint64(1767225600123456));
        // The source is global, so the fixed time is dropped before other code asks for the clock.
        Clock::setWallMicrosSource(nullptr);
        QVERIFY(Clock::wallMicros() > qint64(1767225600000000));
    }

    void smallBlocksAreFreedStraightIntoTheFreeLists()
    {
#ifdef __GLIBC__
        MallocTuning::forThisProcess();
        // More than the per-thread cache keeps, of one small size.
        std::vector<void*> blocks(2000);
        // All blocks are taken before the first is freed. Freeing each at once would let the
        // per-thread cache serve the next request, and it would never overflow.
        for (void*& b : blocks)
            b = std::malloc(40);
        for (void* b : blocks)
            std::free(b);
        QCOMPARE(mallinfo2().fsmblks, size_t(0)); // nothing set aside in fast bins
#else
        QSKIP("glibc's allocator only");
#endif
    }
};

QUORVAL_TEST_MAIN(TestCoreUtilities)
#include "test_core_utilities.moc"
