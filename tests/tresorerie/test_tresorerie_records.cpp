/*
 * Exercises the development daemon's ledger in-process: a TresorerieRecords is built on a fixed
 * clock, requests go through handle() as a method name plus JSON parameters, and the StoreOutcome
 * is compared with what entries() holds afterwards. The tests build their own ledger, so an
 * addition or deletion in one is not seen by the next. Ids such as tr_1 and tr_2 belong to the
 * samples the ledger starts with. Refusals are driven by a table of method, parameters and
 * expected message.
 */
#include "core/models/tresorerie_entry.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "tresorerie_records.h"

#include <QSet>

// The development daemon's ledger: its sample months, the totals it
// computes, and what each "tresorerie.*" method accepts and refuses.
namespace {

// 1 January 2026, 00:00 UTC. Injected as the ledger's clock, it makes default dates and the age of
// the samples exact rather than dependent on the day of the run.
constexpr qint64 kNow = 1767225600;

// Parameters are written with single quotes so that the C++ literals need no escaping;
// quotedJson() turns them into the Json that handle() takes.
StoreOutcome call(TresorerieRecords& r, const char* method, const char* params)
{
    return r.handle(QString::fromLatin1(method), quotedJson(params));
}

} // namespace

class TestTresorerieRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSamplesCoverSixMonthsAndBothDirections()
    {
        TresorerieRecords records([] { return kNow; });
        QSet<QString> in;
        QSet<QString> out;
        // Starts at the upper bound, so the minimum taken in the loop can only move back in time.
        qint64 oldest = kNow;
        for (const Json& e : records.entries()) {
            const TresorerieEntry entry = TresorerieEntry::fromJson(e); // every sample reads
            (entry.isEntree() ? in : out).insert(entry.categorie());
            QVERIFY(entry.isEntree() || entry.isSortie());
            QVERIFY(entry.dateUnix() <= kNow);
            oldest = std::min(oldest, entry.dateUnix());
            QVERIFY(entry.montant() > 0);
        }
        // 150 days are 12,960,000 seconds, so the oldest sample must be dated 4 August 2025 or
        // earlier: from August to January makes six calendar months.
        QVERIFY(kNow - oldest >= 150 * 86400);
        // Set equality works both ways: a category without a sample fails, and so does a sample
        // whose category is not offered for its direction.
        QCOMPARE(in, QSet<QString>(TresorerieCats::entrees().begin(), TresorerieCats::entrees().end()));
        QCOMPARE(out, QSet<QString>(TresorerieCats::sorties().begin(), TresorerieCats::sorties().end()));
    }

    void theListIsNewestFirstWithItsTotals()
    {
        TresorerieRecords records([] { return kNow; });
        // Dated exactly kNow, the latest date a sample may have, so the new entry is expected at
        // index 0.
        const StoreOutcome added = call(records, "tresorerie.add",
                                        "{'type_flux':'entree','montant':100.5,'date_unix':1767225600}");
        QVERIFY(!added.error);
        const Json list = call(records, "tresorerie.list", "{}").result;
        QCOMPARE_JSON(list["entries"][0], added.result);
        double in = 0;
        double out = 0;
        // The largest value lets the first entry pass; from then on a date may equal the one
        // before it but not exceed it.
        qint64 previous = std::numeric_limits<qint64>::max();
        for (const Json& e : list["entries"]) {
            QVERIFY(e["date_unix"].get<qint64>() <= previous);
            previous = e["date_unix"].get<qint64>();
            (e["type_flux"] == "entree" ? in : out) += e["montant"].get<double>();
        }
        // The sums are rebuilt from the listed entries. QCOMPARE on doubles is approximate, so a
        // different order of addition does not fail the test.
        QCOMPARE(list["total_entrees"].get<double>(), in);
        QCOMPARE(list["total_sorties"].get<double>(), out);
        QCOMPARE(list["solde"].get<double>(), in - out);
        QCOMPARE(list["count"].get<qsizetype>(), qsizetype(list["entries"].size()));
    }

    void anAdditionTakesDefaults()
    {
        TresorerieRecords records([] { return kNow; });
        const StoreOutcome added =
            call(records, "tresorerie.add", "{'type_flux':'sortie','montant':12,'document_id':'cf_2'}");
        QVERIFY(!added.error);
        const TresorerieEntry e = TresorerieEntry::fromJson(added.result);
        // Neither a category nor a date was sent: the category falls back to "autre" and the date
        // to the injected clock.
        QCOMPARE(e.categorie(), QStringLiteral("autre"));
        QCOMPARE(e.dateUnix(), kNow);
        QCOMPARE(e.documentId().value_or(QString()), QStringLiteral("cf_2"));
    }

    void aChangeReplacesOnlyTheKeysGiven()
    {
        // A minute later than kNow, so that updated_at_unix can be recognised below as read from
        // this clock.
        TresorerieRecords records([] { return kNow + 60; });
        // A copy taken before the update, needed to compare the keys that were left out. tr_1 is
        // the entry at index 0, and the last check expects it to stay there.
        const Json before = records.entries()[0];
        const StoreOutcome changed =
            call(records, "tresorerie.update", "{'id':'tr_1','montant':99.9,'libelle':'Corrigé'}");
        QVERIFY(!changed.error);
        QCOMPARE(changed.result["montant"].get<double>(), 99.9);
        QCOMPARE_JSON(changed.result["libelle"], Json("Corrigé"));
        QCOMPARE_JSON(changed.result["categorie"], before["categorie"]);
        QCOMPARE_JSON(changed.result["date_unix"], before["date_unix"]);
        QCOMPARE(changed.result["updated_at_unix"].get<qint64>(), kNow + 60);
        QCOMPARE_JSON(records.entries()[0], changed.result);
    }

    // One row is one run of refusals(). The byte arrays hold the C strings that call() expects.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("error");
        QTest::newRow("add: no direction") << QByteArray("tresorerie.add") << QByteArray("{'montant':5}")
                                           << "type_flux attendu : entree ou sortie";
        QTest::newRow("add: zero") << QByteArray("tresorerie.add")
                                   << QByteArray("{'type_flux':'entree','montant':0}") << "Montant invalide";
        // Text is not converted: '5' is refused although 5 would be accepted.
        QTest::newRow("add: amount as text") << QByteArray("tresorerie.add")
                                             << QByteArray("{'type_flux':'entree','montant':'5'}")
                                             << "Montant invalide";
        QTest::newRow("add: wording as a number")
            << QByteArray("tresorerie.add") << QByteArray("{'type_flux':'entree','montant':5,'libelle':3}")
            << "libelle attendu en texte";
        QTest::newRow("update: unknown") << QByteArray("tresorerie.update") << QByteArray("{'id':'tr_0'}")
                                         << "Mouvement introuvable";
        QTest::newRow("update: negative") << QByteArray("tresorerie.update")
                                          << QByteArray("{'id':'tr_1','montant':-3}") << "Montant invalide";
        // The amount is valid here, so the missing id alone causes the refusal.
        QTest::newRow("update: no id") << QByteArray("tresorerie.update") << QByteArray("{'montant':3}")
                                       << "id manquant";
        QTest::newRow("delete: unknown") << QByteArray("tresorerie.delete") << QByteArray("{'id':'x'}")
                                         << "Mouvement introuvable";
        QTest::newRow("params not an object") << QByteArray("tresorerie.list") << QByteArray("[]")
                                              << "Paramètres invalides";
    }

    void refusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, params);
        QFETCH(QString, error);
        TresorerieRecords records([] { return kNow; });
        // Copied before the call, so a refused request that still altered the ledger shows up as a
        // difference.
        const Json before = records.entries();
        const StoreOutcome outcome = call(records, method.constData(), params.constData());
        // An accepted request has no error and yields an empty string, which matches no row's
        // message.
        QCOMPARE(outcome.error.value_or(QString()), error);
        QCOMPARE_JSON(records.entries(), before); // nothing changed
    }

    void aDeletionRemovesTheEntry()
    {
        TresorerieRecords records([] { return kNow; });
        const size_t before = records.entries().size();
        QVERIFY(!call(records, "tresorerie.delete", "{'id':'tr_2'}").error);
        QCOMPARE(records.entries().size(), before - 1);
        // Deleting the same id again must be refused, which shows that the entry itself is gone
        // and not merely that the count went down.
        QVERIFY(call(records, "tresorerie.delete", "{'id':'tr_2'}").error);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it for
// its meta-object to be built.
QUORVAL_TEST_MAIN(TestTresorerieRecords)
#include "test_tresorerie_records.moc"
