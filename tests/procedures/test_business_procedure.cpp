/*
 * Tests how a procedure record is read from JSON, how its age is worded and which of its fields a
 * search looks at. Most tests come in pairs, where the function ending in _data fills a table and
 * Qt Test runs the other once for each row. No peer or link is needed: records are built from text
 * or through the constructor, and the current time is passed in as a fixed value. Readable input
 * must end in defaults or converted values, while input of the wrong type must throw.
 */
#include "core/models/business_procedure.h"
#include "core/providers/procedures_provider.h"
#include "core/models/reply_shape.h"
#include "support/json_compare.h"
#include "support/test_main.h"

namespace {

// A fixed "now" for the labels, so that the expected texts do not depend on the day the tests run.
QDateTime noon()
{
    return QDateTime(QDate(2025, 5, 14), QTime(12, 0));
}

} // namespace

// The procedure record, its age label and the search rule.
class TestBusinessProcedure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reading()
    {
        // The JSON is written with single quotes to spare the escapes; quotedJson turns it into a
        // Json value. The tags mix a text, a number and a boolean on purpose.
        const BusinessProcedure p = BusinessProcedure::fromJson(quotedJson(
            "{'id':'p1','name':'Facturation','category':'Facturation','tags':['facture',30,true],"
            "'preview':'Étapes','content':'## Étapes','updated_at':1747209600}"));
        QCOMPARE(p.id(), QStringLiteral("p1"));
        QCOMPARE(p.tags(), (QStringList{"facture", "30", "true"})); // each in its text form
        QCOMPARE(p.preview(), QStringLiteral("Étapes"));
        QCOMPARE(p.content(), QStringLiteral("## Étapes"));
        QCOMPARE(p.updatedAtUnix(), qint64(1747209600));
    }

    // Each row leaves out or nulls some fields. None of them gives a usable tag list, so the test
    // can require empty tags for every row.
    void defaults_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<qint64>("updated");
        QTest::newRow("empty object") << QByteArray("{}") << "Général"
                                      << "" << qint64(0);
        // A null counts as a missing field. The null preview therefore falls back to the content,
        // "x", and the null category to "Général".
        QTest::newRow("nulls") << QByteArray(
                                      "{'category':null,'tags':null,'preview':null,'content':'x'}")
                               << "Général"
                               << "x" << qint64(0);
        QTest::newRow("no preview: the content")
            << QByteArray("{'content':'## Règles'}") << "Général"
            << "## Règles" << qint64(0);
        // The time may come under either name. This row has only the second one, and the next row
        // has both, where updated_at wins: 7 and not 42.
        QTest::newRow("updated_at_unix") << QByteArray("{'updated_at_unix':42}") << "Général"
                                         << "" << qint64(42);
        QTest::newRow("updated_at first")
            << QByteArray("{'updated_at':7,'updated_at_unix':42}") << "Général"
            << "" << qint64(7);
    }

    void defaults()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, category);
        QFETCH(QString, preview);
        QFETCH(qint64, updated);
        const BusinessProcedure p = BusinessProcedure::fromJson(quotedJson(json.constData()));
        QCOMPARE(p.category(), category);
        QCOMPARE(p.preview(), preview);
        QCOMPARE(p.updatedAtUnix(), updated);
        QVERIFY(p.tags().isEmpty());
    }

    // One wrong type per row. Tags are tolerant about their elements, as the reading test shows
    // with 30 and true, but not about a text in place of the whole list.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("name a number") << QByteArray("{'name':5}");
        QTest::newRow("tags a text") << QByteArray("{'tags':'facture'}");
        QTest::newRow("time with a fraction") << QByteArray("{'updated_at':1.5}");
        QTest::newRow("time as text") << QByteArray("{'updated_at':'hier'}");
        QTest::newRow("not an object") << QByteArray("'Facturation'");
    }

    void unreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 BusinessProcedure::fromJson(quotedJson(json.constData())));
    }

    // The rows sit on both sides of each change of unit, and units are cut, not rounded: 90 min
    // gives 1h, 25 h gives 1j, and 6 days and 1 hour still give 6j. At 90 s the label is still "À
    // l'instant"; at 120 s it counts minutes.
    void updatedLabel_data()
    {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("90 s") << qint64(90) << "À l'instant";
        // A negative age puts the update after "now", as when two clocks differ; it must not give
        // a negative count.
        QTest::newRow("in the future") << qint64(-3600) << "À l'instant";
        QTest::newRow("2 min") << qint64(120) << "Il y a 2 min";
        QTest::newRow("59 min") << qint64(59 * 60) << "Il y a 59 min";
        QTest::newRow("90 min") << qint64(90 * 60) << "Il y a 1h";
        QTest::newRow("25 h") << qint64(25 * 3600) << "Il y a 1j";
        QTest::newRow("6 days") << qint64(6 * 86400 + 3600) << "Il y a 6j";
        // Past the days counted in "j", the label turns into a date: 14 May less 8 days is 6 May,
        // written day first and without leading zeros.
        QTest::newRow("8 days") << qint64(8 * 86400) << "6/5/2025";
    }

    void updatedLabel()
    {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, label);
        // The last argument is the update time in seconds. Taking it from noon() and passing
        // noon() again as "now" makes the age exactly agoSeconds.
        const BusinessProcedure p({}, {}, {}, {}, {}, {}, noon().toSecsSinceEpoch() - agoSeconds);
        QCOMPARE(p.updatedLabel(noon()), label);
    }

    // A time of 0, the default, means no known update and gives an empty label. The smallest
    // 64-bit value must do the same, as no date can be shown for it; subtracting it from the
    // current time would overflow.
    void noUpdateTimeShowsNothing()
    {
        QCOMPARE(BusinessProcedure().updatedLabel(noon()), QString());
        const BusinessProcedure far({}, {}, {}, {}, {}, {}, std::numeric_limits<qint64>::min());
        QCOMPARE(far.updatedLabel(noon()), QString());
    }

    // The fields that can match are the name, category, tags and preview. The word "téléphone"
    // stands only in the content of the record below, so it must not be found.
    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("matches");
        QTest::newRow("a tag, any case") << "fact" << true;
        QTest::newRow("the name") << "RELANCE" << true;
        QTest::newRow("the category") << "commer" << true;
        QTest::newRow("the preview") << "huit jours" << true;
        QTest::newRow("not the content") << "téléphone" << false;
        // The search text is not trimmed: " devis" is found inside "Relance des devis", but "
        // relance" is not, because the name starts with that word and has no space before it.
        QTest::newRow("a leading space is kept") << " devis" << true;
        QTest::newRow("a leading space that does not follow") << " relance" << false;
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(bool, matches);
        const BusinessProcedure p(QStringLiteral("p"), QStringLiteral("Relance des devis"),
                                  QStringLiteral("Commercial"), {QStringLiteral("Facture")},
                                  QStringLiteral("Rappel à huit jours"),
                                  QStringLiteral("Appeler par téléphone"), 0);
        // The rule is called without a provider object, so no list has to be loaded.
        QCOMPARE(ProceduresProvider::matches(p, search), matches);
    }
};

QUORVAL_TEST_MAIN(TestBusinessProcedure)
#include "test_business_procedure.moc"
