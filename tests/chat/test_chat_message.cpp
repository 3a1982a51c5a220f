// The conversation's message record, its stored form, the message list
// model and the character cut of titles and details.
#include "core/clock.h"
#include "core/models/chat_history.h"
#include "core/models/chat_message_model.h"
#include "core/text_cut.h"
#include "support/json_compare.h"
#include "support/test_main.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

// Single quotes stand for double quotes, so the literals below need no escaping: ['x'] becomes
// ["x"]. Each apostrophe is replaced, so a text inside such a literal cannot contain one.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Local time as micros (the stored form carries no zone).
qint64 localMicros(int y, int mo, int d, int h, int mi, int s, int micros)
{
    // QTime holds milliseconds only, so the whole seconds are scaled to micros and the fraction is
    // added apart. With 120456 micros, a trip through QTime would lose the last 456.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toSecsSinceEpoch() * 1000000 +
           micros;
}

// Holds the wall clock at one value for as long as the object lives. The source is shared by the
// whole process and the destructor clears it, so two of these must not overlap: the end of the
// inner one would also end the outer one's effect.
struct FixedClock {
    explicit FixedClock(qint64 micros)
    {
        Clock::setWallMicrosSource([micros] { return micros; });
    }
    ~FixedClock() { Clock::setWallMicrosSource(nullptr); }
};

} // namespace

// Each slot stands alone. A slot ending in _data fills a table, and Qt Test runs the slot of the
// same name once per row. A failed check leaves the slot early, but the destructors still run, so
// a fixed clock does not leak into the next test.
class TestChatMessage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jsonFormKeepsItsOrderAndLeavesImagesOut()
    {
        const qint64 at = localMicros(2026, 7, 9, 14, 5, 3, 120456);
        FixedClock clock(at);

        const ChatMessage user =
            ChatMessage::user(QStringLiteral("Bonjour"), {QStringLiteral("iVBOR")});
        // The id of a user message is its creation time in micros, so it can only be predicted
        // with the clock held still.
        QCOMPARE(user.id(), QString::number(at));
        QCOMPARE(user.images(), std::optional<QStringList>(QStringList{QStringLiteral("iVBOR")}));
        QCOMPARE_JSON(
            user.toJson(),
            parse("{'id':'" + QByteArray::number(at) +
                  "','text':'Bonjour','type':'user','timestamp':'2026-07-09T14:05:03.120456'}"));
        // An empty image list counts as no images: the optional has no value, rather than holding
        // an empty list.
        QVERIFY(!ChatMessage::user(QStringLiteral("x"), {}).images());

        // Created as "executing" and then changed through the with... calls, the message keeps the
        // id and the detail of its creation while status and image are new. The image can be read
        // from the message but has no place in the JSON.
        const ChatMessage tool =
            ChatMessage::toolUse(QStringLiteral("fs_read_file"), QStringLiteral("executing"),
                                 QStringLiteral("devis.md"))
                .withImage(QStringLiteral("AAAA"))
                .withStatus(QStringLiteral("done"));
        QCOMPARE(tool.id(), QStringLiteral("tool_fs_read_file_") + QString::number(at));
        QCOMPARE(tool.imageB64(), std::optional<QString>(QStringLiteral("AAAA")));
        QCOMPARE_JSON(tool.toJson(), parse("{'id':'tool_fs_read_file_" + QByteArray::number(at) +
                                           "','text':'fs_read_file','type':'toolUse','toolStatus':'"
                                           "done','toolDetail':'devis.md',"
                                           "'timestamp':'2026-07-09T14:05:03.120456'}"));

        // Whole milliseconds: three digits only.
        QCOMPARE(ChatMessage::isoTimestamp(localMicros(2026, 1, 2, 3, 4, 5, 7000)),
                 QStringLiteral("2026-01-02T03:04:05.007"));
    }

    void readsBackToTheMicrosecond()
    {
        // The last microsecond of a year: rounding up anywhere on the way would carry into the
        // next second and so into the next year.
        const qint64 at = localMicros(2025, 12, 31, 23, 59, 59, 999999);
        FixedClock clock(at);
        // The braced list lives until the loop ends, so the references into it stay valid.
        for (const ChatMessage& m :
             {ChatMessage::agent(QStringLiteral("**Fait**")),
              ChatMessage::error(QStringLiteral("❌ non")),
              ChatMessage::toolUse(QStringLiteral("outil"), QStringLiteral("done"))}) {
            const ChatMessage back = ChatMessage::fromJson(m.toJson());
            QCOMPARE(back.timestampMicros(), at);
            QCOMPARE(back.id(), m.id());
            QCOMPARE(back.text(), m.text());
            QCOMPARE(back.type(), m.type());
            QCOMPARE(back.toolStatus(), m.toolStatus());
        }
    }

    void timestampForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("micros"); // -1: does not parse
        const qint64 utc =
            QDateTime(QDate(2026, 7, 9), QTime(12, 0), Qt::UTC).toSecsSinceEpoch() * 1000000;
        // The rows without a zone are expected through localMicros, so they hold in whatever time
        // zone the machine runs.
        QTest::newRow("local, milliseconds")
            << "2026-07-09T14:05:03.120" << localMicros(2026, 7, 9, 14, 5, 3, 120000);
        QTest::newRow("local, space, no fraction")
            << "2026-07-09 14:05:03" << localMicros(2026, 7, 9, 14, 5, 3, 0);
        QTest::newRow("local, date only") << "2026-07-09" << localMicros(2026, 7, 9, 0, 0, 0, 0);
        QTest::newRow("basic form") << "20260709T140503" << localMicros(2026, 7, 9, 14, 5, 3, 0);
        QTest::newRow("utc") << "2026-07-09T12:00:00Z" << utc;
        // 14:00 at two hours ahead of UTC is 12:00 UTC, the same instant as the row above.
        QTest::newRow("offset") << "2026-07-09T14:00:00+02:00" << utc;
        // The fraction is 1.5 microseconds, which rounds up to 2.
        QTest::newRow("seven digits round") << "2026-07-09T12:00:00.0000015Z" << utc + 2;
        // Fields out of range must be refused, not carried over into the next year or day.
        QTest::newRow("month 13") << "2026-13-09T12:00:00" << qint64(-1);
        QTest::newRow("hour 25") << "2026-07-09T25:00:00" << qint64(-1);
        QTest::newRow("not a date") << "hier" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void timestampForms()
    {
        QFETCH(QString, text);
        QFETCH(qint64, micros);
        const auto parsed = ChatMessage::parseIsoTimestamp(text);
        // A text that does not parse gives an empty optional, which -1 stands for here. A real
        // time one microsecond before the epoch would look the same, so no row may use it.
        QCOMPARE(parsed.value_or(-1), micros);
    }

    void malformedMessagesDoNotRead_data()
    {
        QTest::addColumn<QByteArray>("json");
        // A valid message body without its braces, to which the last two rows add one field of the
        // wrong type.
        const QByteArray ok =
            "'id':'1','text':'t','type':'agent','timestamp':'2026-07-09T12:00:00.000'";
        QTest::newRow("not an object") << QByteArray("['x']");
        QTest::newRow("no id") << QByteArray(
            "{'text':'t','type':'agent','timestamp':'2026-07-09T12:00:00'}");
        // A timestamp with only a date is accepted, as timestampForms shows, so the number in the
        // text is the one reason for refusal here.
        QTest::newRow("text is a number")
            << QByteArray("{'id':'1','text':5,'type':'agent','timestamp':'2026-07-09'}");
        QTest::newRow("unknown type")
            << QByteArray("{'id':'1','text':'t','type':'bot','timestamp':'2026-07-09'}");
        QTest::newRow("bad timestamp")
            << QByteArray("{'id':'1','text':'t','type':'user','timestamp':'demain'}");
        // The optional tool fields are checked even on an agent message: they may be missing, but
        // not of another type.
        QTest::newRow("status is a number") << "{" + ok + ",'toolStatus':1}";
        QTest::newRow("detail is a list") << "{" + ok + ",'toolDetail':[]}";
    }

    void malformedMessagesDoNotRead()
    {
        QFETCH(QByteArray, json);
        // The call to parse is part of the checked expression, so a row has to be well-formed JSON
        // for the exception to come from fromJson.
        QVERIFY_THROWS_EXCEPTION(ChatMessage::FormatError,
                                 ChatMessage::fromJson(parse(json.constData())));
    }

    void toolUseReadsBack()
    {
        const ChatMessage m =
            ChatMessage::fromJson(parse("{'id':'tool_x_1','text':'x','type':'toolUse','toolStatus':"
                                        "'error','timestamp':'2026-07-09T12:00:00'}"));
        QCOMPARE(m.type(), ChatMessageType::toolUse);
        QCOMPARE(m.toolStatus(), std::optional<QString>(QStringLiteral("error")));
        // A missing toolDetail reads as an empty optional and is no format error, unlike a missing
        // id.
        QVERIFY(!m.toolDetail());
    }

    void storedHistoryKeepsTheLastSixtyWithoutTools()
    {
        std::vector<ChatMessage> conversation;
        // 61 rounds give 122 entries, of which 61 are not tools: one more than is stored, so
        // exactly the message "0" has to go.
        for (int i = 0; i < 61; ++i) {
            // The clock is built and destroyed in each round, so consecutive rounds have
            // timestamps one microsecond apart.
            FixedClock clock(1767225600000000 + i);
            conversation.push_back(
                i % 3 == 0   ? ChatMessage::user(QString::number(i), {QStringLiteral("img")})
                : i % 3 == 1 ? ChatMessage::agent(QString::number(i))
                             : ChatMessage::error(QString::number(i)));
            conversation.push_back(
                ChatMessage::toolUse(QStringLiteral("outil"), QStringLiteral("done")));
        }
        const Json stored = Json::parse(ChatHistory::encode(conversation).toStdString());
        // Tools must be dropped before the sixty are counted. Counting first would take the last
        // 60 of the 122 entries, which hold only 30 messages.
        QCOMPARE(stored.size(), size_t(ChatHistory::kMaxStoredMessages));
        QCOMPARE_JSON(stored.front()["text"], Json("1"));
        QCOMPARE_JSON(stored.back()["text"], Json("60"));

        const auto decoded = ChatHistory::decode(ChatHistory::encode(conversation));
        QCOMPARE(decoded.messages.size(), size_t(60));
        QVERIFY(decoded.skipped.isEmpty());
        QCOMPARE(decoded.messages.back().timestampMicros(), 1767225600000000 + 60);
        QVERIFY(!decoded.messages.front().images()); // images are never stored
    }

    void badEntriesAreLeftOutAndTheOthersKept()
    {
        // Four entries: the number at index 1 and the unknown type at index 2 are refused, and the
        // two around them remain in their order.
        const auto decoded = ChatHistory::decode(QString::fromUtf8(
            QByteArray("[{'id':'1','text':'a','type':'user','timestamp':'2026-07-09T12:00:00'},"
                       "42,{'id':'2','text':'b','type':'robot','timestamp':'2026-07-09T12:00:00'},"
                       "{'id':'3','text':'c','type':'agent','timestamp':'2026-07-09T12:00:01'}]")
                .replace('\'', '"')));
        QCOMPARE(decoded.messages.size(), size_t(2));
        QCOMPARE(decoded.messages[0].text(), QStringLiteral("a"));
        QCOMPARE(decoded.messages[1].text(), QStringLiteral("c"));
        QCOMPARE(decoded.skipped.size(), 2);
        // The reported position counts from zero: the number 42 is the second entry and is called
        // 1.
        QVERIFY(decoded.skipped[0].startsWith(QStringLiteral("entrée 1 :")));
    }

    void unreadableHistories_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << QStringLiteral("[{\"id\":");
        // Valid JSON, but the outermost value must be a list; the next row is a text that merely
        // looks like one.
        QTest::newRow("an object") << QStringLiteral("{\"messages\":[]}");
        QTest::newRow("a text") << QStringLiteral("\"[]\"");
        // The brackets balance, so it is the depth and not the syntax that is refused.
        QTest::newRow("nested 100,000 deep") << QString(100000, u'[') + QString(100000, u']');
        QTest::newRow("too large") << QString(ChatHistory::kMaxStoredBytes + 1, u' ');
    }

    void unreadableHistories()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(ChatMessage::FormatError, ChatHistory::decode(text));
    }

    void nestingUpToTheLimitInsideStringsIsText()
    {
        // Brackets inside a text are not nesting.
        const QString inText =
            QStringLiteral(
                "[{\"id\":\"1\",\"text\":\"%1\",\"type\":\"user\",\"timestamp\":\"2026-07-09\"}]")
                .arg(QString(200, u'['));
        // 200 brackets are well over the 64 levels allowed, yet the message reads because they
        // stand inside quotes.
        QCOMPARE(ChatHistory::decode(inText).messages.size(), size_t(1));
        // Exactly 64 levels pass the depth check. The outer list then has one entry, itself a list
        // and not a message, so it is skipped instead of the whole text being refused.
        const QString atLimit = QString(64, u'[') + QString(64, u']');
        QCOMPARE(ChatHistory::decode(atLimit).skipped.size(), 1);
    }

    void charactersAreCutWhole_data()
    {
        QTest::addColumn<QString>("text");
        // The longest text left alone, in characters; a longer one is cut to "keep" characters and
        // an ellipsis is added.
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QString>("expected");
        const QString fifty(50, u'a');
        QTest::newRow("50 kept whole") << fifty << 50 << 47 << fifty;
        // 51 characters exceed 50, so 47 are kept and the result has 48 with the ellipsis.
        QTest::newRow("51 cut to 47") << fifty + u'b' << 50 << 47 << QString(47, u'a') + u'…';
        // 50 emoji of two UTF-16 units each are 50 characters.
        const QString emoji = QString::fromUtf8("😀").repeated(50);
        QTest::newRow("50 emoji whole") << emoji << 50 << 47 << emoji;
        // 41 emoji are 82 UTF-16 units; a cut counted in units would keep 20 of them, not 40.
        QTest::newRow("emoji never split") << QString::fromUtf8("😀").repeated(41) << 40 << 40
                                           << QString::fromUtf8("😀").repeated(40) + u'…';
        // Each letter with its combining accent counts as one character, so three are over the
        // limit of 2 and the cut leaves both accents on their letters.
        QTest::newRow("accent as two code points")
            << QString::fromUtf8("e\u0301").repeated(3) << 2 << 2
            << QString::fromUtf8("e\u0301").repeated(2) + u'…';
        QTest::newRow("empty") << QString() << 50 << 47 << QString();
    }

    void charactersAreCutWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(int, keep);
        QFETCH(QString, expected);
        QCOMPARE(TextCut::shorten(text, max, keep), expected);
    }

    void modelShowsEveryFieldAndChangesRowByRow()
    {
        ChatMessageModel model;
        // Watches the model's signals during the whole test and reports a broken model rule as a
        // test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The spies record only what is emitted after they are made, so they come before the first
        // append.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changedRows(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

        model.append(ChatMessage::user(QStringLiteral("Bonjour"), {QStringLiteral("img1")}));
        model.append(ChatMessage::toolUse(QStringLiteral("browser_open"),
                                          QStringLiteral("executing"),
                                          QStringLiteral("example.fr")));
        // Both changes are made on one copy and put back in one call, hence a single dataChanged
        // below and no further insertion.
        model.replace(
            1, model.at(1).withStatus(QStringLiteral("done")).withImage(QStringLiteral("png")));
        QCOMPARE(inserted.size(), 2);
        QCOMPARE(changedRows.size(), 1);

        const auto roles = model.roleNames();
        // Looks a role up by its name. An unknown name would give key 0, the display role, so a
        // misspelt one does not stop here but shows up in the comparison.
        auto value = [&](int row, const char* role) {
            return model.data(model.index(row), roles.key(role));
        };
        QCOMPARE(value(0, "type").toString(), QStringLiteral("user"));
        QCOMPARE(value(0, "images").toStringList(), QStringList{QStringLiteral("img1")});
        QCOMPARE(value(0, "toolStatus").toString(), QString()); // absent: ""
        QCOMPARE(value(1, "toolStatus").toString(), QStringLiteral("done"));
        QCOMPARE(value(1, "toolDetail").toString(), QStringLiteral("example.fr"));
        QCOMPARE(value(1, "imageB64").toString(), QStringLiteral("png"));
        QCOMPARE(value(1, "text").toString(), QStringLiteral("browser_open"));
        // The clock is not fixed in this test, so only the part of the id before the time can be
        // compared.
        QVERIFY(value(1, "messageId").toString().startsWith(QStringLiteral("tool_browser_open_")));
        QVERIFY(value(1, "timestamp").toDateTime().isValid());

        model.remove(0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(model.count(), 1);
        model.reset({});
        QCOMPARE(model.rowCount(), 0);
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code in the same file.
QUORVAL_TEST_MAIN(TestChatMessage)
#include "test_chat_message.moc"
