#include "core/clock.h"
#include "core/french_text.h"
#include "core/json.h"
#include "core/log.h"
#include "core/request_error.h"
#include "core/timing.h"
#include "support/test_main.h"

class TestCoreUtilities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestErrorTextForms_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("general") << int(RequestError::Kind::General)
                                 << QStringLiteral("Daemon non connecté")
                                 << QStringLiteral("Exception: Daemon non connecté");
        QTest::newRow("timeout") << int(RequestError::Kind::Timeout)
                                 << QStringLiteral("Timeout sur devis.list après 60s")
                                 << QStringLiteral("TimeoutException: Timeout sur devis.list après 60s");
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
        QCOMPARE(QString::fromUtf8(e.what()), text);
    }

    void onlyTheFirstExceptionPrefixIsRemoved()
    {
        QCOMPARE(RequestError::withoutExceptionPrefix(QStringLiteral("Exception: Exception: x")),
                 QStringLiteral("Exception: x"));
        QCOMPARE(RequestError::withoutExceptionPrefix(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void timingScaleShortensButNeverToZero()
    {
        const double before = Timing::scale();
        Timing::setScale(0.01);
        QCOMPARE(Timing::scaled(std::chrono::seconds(25)).count(), 250);
        QCOMPARE(Timing::scaled(std::chrono::milliseconds(10)).count(), 1);
        QCOMPARE(Timing::scaled(std::chrono::milliseconds(0)).count(), 0);
        Timing::setScale(before);
    }

    void outsideJsonIsLimited_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        const auto nested = [](int depth) {
            return QByteArray(depth, '[') + QByteArray(depth, ']');
        };
        QTest::newRow("64 levels") << nested(JsonLimits::kMaxDepth) << true;
        QTest::newRow("65 levels") << nested(JsonLimits::kMaxDepth + 1) << false;
        QTest::newRow("objects count too")
            << QByteArray(R"({"a":)").repeated(65) + "1" + QByteArray(65, '}') << false;
        // Brackets inside strings, escaped quotes included, are text.
        QTest::newRow("brackets in a string") << "[\"" + QByteArray(200, '[') + "\\\"[\"]" << true;
        QTest::newRow("not JSON") << QByteArray("{oops") << false;
        QTest::newRow("over the size")
            << "\"" + QByteArray(JsonLimits::kMaxMessageBytes, 'a') + "\"" << false;
    }

    void outsideJsonIsLimited()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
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
        QCOMPARE(cut.size(), 300 + QStringLiteral("… (5000 caractères)").size());
    }

    void guillemetsStayWithTheirWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("spaces") << "(ex. « Paiement reçu ») ou" << "(ex. «\u00A0Paiement reçu\u00A0») ou";
        QTest::newRow("no blank") << "«devis»" << "«\u00A0devis\u00A0»";
        QTest::newRow("several blanks, a narrow one")
            << "«  a\u202F» et « b »" << "«\u00A0a\u00A0» et «\u00A0b\u00A0»";
        QTest::newRow("already kept together") << "«\u00A0a\u00A0»" << "«\u00A0a\u00A0»";
        QTest::newRow("at a line's end and start") << "fin «\n» début" << "fin «\n» début";
        QTest::newRow("no guillemet") << "Le devis  est prêt" << "Le devis  est prêt";
    }
    void guillemetsStayWithTheirWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(FrenchText::withNonBreakingQuotes(text), shown);
    }

    void clocksAreInjectable()
    {
        Clock::setWallMicrosSource([] { return qint64(1767225600123456); });
        QCOMPARE(Clock::wallMicros(), qint64(1767225600123456));
        Clock::setWallMicrosSource(nullptr);
        QVERIFY(Clock::wallMicros() > qint64(1767225600000000));
    }
};

QUORVAL_TEST_MAIN(TestCoreUtilities)
#include "test_core_utilities.moc"
