#include "core/models/reply_shape.h"
#include "core/providers/tresorerie_provider.h"
#include "settings/holder_fixture.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "tresorerie_records.h"

// The ledger's records read strictly, and the holder on a live link to the
// test peer serving the development daemon's ledger: loading, the addition
// that waits for its reload, failures and the finished tools.
namespace {

constexpr qint64 kNow = 1767225600;

struct LedgerFixture : HolderFixture {
    TresorerieRecords records{[] { return kNow; }};
    std::unique_ptr<TresorerieProvider> ledger;

    LedgerFixture()
    {
        records.install(peer);
        ledger = std::make_unique<TresorerieProvider>(*daemon);
        ready = ready && QTest::qWaitFor([&] { return !ledger->entries().isEmpty(); });
    }
    int count(const QString& method, int from = 0) const
    {
        int n = 0;
        const QStringList methods = peer.methods();
        for (int i = from; i < methods.size(); ++i)
            n += methods[i] == method;
        return n;
    }
};

Json payment()
{
    return quotedJson("{'type_flux':'entree','montant':1200.0,'libelle':'Paiement FAC-1 · Mme "
                      "Roux','categorie':'prestation','date_unix':1767225600,"
                      "'notes':'Créé automatiquement depuis la facture FAC-1'}");
}

} // namespace

class TestTresorerieProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anEntryIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // its toJson, or "" when unreadable
        QTest::newRow("empty: the defaults")
            << QByteArray("{}")
            << QByteArray("{'id':'','type_flux':'entree','montant':0.0,'libelle':'',"
                          "'categorie':'autre','date_unix':0,'document_id':null,'notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        QTest::newRow("an integer amount, a cut date, null members")
            << QByteArray("{'id':'tr_1','type_flux':'sortie','montant':12,'date_unix':7.9,"
                          "'document_id':null,'libelle':null,'other':[1]}")
            << QByteArray("{'id':'tr_1','type_flux':'sortie','montant':12.0,'libelle':'',"
                          "'categorie':'autre','date_unix':7,'document_id':null,'notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        QTest::newRow("a vault document")
            << QByteArray("{'document_id':'cf_3','type_flux':'remboursement'}")
            << QByteArray("{'id':'','type_flux':'remboursement','montant':0.0,'libelle':'',"
                          "'categorie':'autre','date_unix':0,'document_id':'cf_3','notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        QTest::newRow("an amount as text") << QByteArray("{'montant':'12'}") << QByteArray();
        QTest::newRow("an id as a number") << QByteArray("{'id':3}") << QByteArray();
        QTest::newRow("a date out of range") << QByteArray("{'date_unix':1e300}") << QByteArray();
        QTest::newRow("not an object") << QByteArray("[]") << QByteArray();
    }

    void anEntryIsReadStrictly()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                     TresorerieEntry::fromJson(quotedJson(json.constData())));
            return;
        }
        QCOMPARE_JSON(TresorerieEntry::fromJson(quotedJson(json.constData())).toJson(),
                      quotedJson(expected.constData()));
    }

    void theLedgerLoadsOnALiveLink()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        QCOMPARE(f.ledger->entries().size(), 8);
        QCOMPARE(f.ledger->entries().first().libelle(),
                 QStringLiteral("Paiement FAC-2025-0009 · SCI Les Tilleuls"));
        QCOMPARE(f.ledger->stats().count(), 8);
        QVERIFY(qAbs(f.ledger->stats().solde() -
                     (2450 + 1180 + 3620 - 850 - 312.4 - 96.9 - 42 - 850)) < 1e-9);
        QVERIFY(!f.ledger->error());
    }

    void anAdditionIsSentAsGivenAndEndsOnceTheListIsReloaded()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        const int from = f.peer.frames().size();
        const std::optional<TresorerieEntry> entry =
            TaskWait::result(f.ledger->addEntry(payment()));
        QVERIFY(entry);
        QCOMPARE(entry->id(), QStringLiteral("tr_9"));
        QCOMPARE(entry->montant(), 1200.0);
        // Sent unchanged, in its key order.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("tresorerie.add"), from)->at("params"),
                      payment());
        // The reload has come back when the addition ends.
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 1);
        QCOMPARE(f.ledger->entries().size(), 9);
        QCOMPARE(f.ledger->stats().count(), 9);
    }

    void anAdditionWithoutResultGivesTheDefaultEntry()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        f.peer.setHandler(QStringLiteral("tresorerie.add"),
                          [](const Json& r) -> std::optional<Json> {
                              return Json{{"id", r.value("id", Json())}, {"status", "ok"}};
                          });
        const int from = f.peer.frames().size();
        const std::optional<TresorerieEntry> entry =
            TaskWait::result(f.ledger->addEntry(payment()));
        QVERIFY(entry);
        QCOMPARE_JSON(entry->toJson(), TresorerieEntry().toJson());
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 1);
    }

    void aFailedAdditionKeepsItsMessage_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << "error"
                                 << "Montant refusé";
        QTest::newRow("timed out") << "never"
                                   << "Timeout sur tresorerie.add après 60s";
        QTest::newRow("unreadable entry") << "bad"
                                          << "";
    }

    void aFailedAdditionKeepsItsMessage()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        LedgerFixture f;
        QVERIFY(f.ready);
        const QString method = QStringLiteral("tresorerie.add");
        if (script == QLatin1String("error"))
            f.peer.replyError(method, QStringLiteral("Montant refusé"));
        else if (script == QLatin1String("never"))
            f.peer.replyNever(method);
        else
            f.peer.replyOk(method, quotedJson("{'montant':'beaucoup'}"));
        const int from = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        QVERIFY(f.ledger->error());
        if (!error.isEmpty())
            QCOMPARE(*f.ledger->error(), error);
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 0); // no reload
        QCOMPARE(f.ledger->entries().size(), 8);
    }

    void offlineNothingIsSentAndTheKeptTextStays()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        f.peer.replyError(QStringLiteral("tresorerie.add"), QStringLiteral("Refusé"));
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        f.peer.closeClients();
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        const int from = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        QCOMPARE(f.peer.frames().size(), from);
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Refusé"));
    }

    void anUnreadableListKeepsThePreviousOne()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(QStringLiteral("tresorerie.list"),
                       quotedJson("{'entries':[{'id':'a'},{'id':'b','montant':'12'}],'solde':1}"));
        Q_EMIT f.daemon->toolDoneEvents(QStringLiteral("tresorerie_add_entry"));
        QVERIFY(QTest::qWaitFor([&] { return f.ledger->error().has_value(); }));
        QCOMPARE(f.ledger->entries().size(), 8);
        QCOMPARE(f.ledger->stats().count(), 8);
        // The next successful load clears the text.
        f.records.install(f.peer);
        Q_EMIT f.daemon->toolDoneEvents(QStringLiteral("tresorerie_add_entry"));
        QVERIFY(QTest::qWaitFor([&] { return !f.ledger->error().has_value(); }));
    }

    void onlyTheLedgersToolsReloadIt()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        int from = f.peer.frames().size();
        for (const char* tool : {"tresorerie.add", "Tresorerie_add", "devis_create"})
            Q_EMIT f.daemon->toolDoneEvents(QString::fromLatin1(tool));
        f.roundTrip();
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 0);
        Q_EMIT f.daemon->toolDoneEvents(QStringLiteral("tresorerie_delete_entry"));
        QVERIFY(!f.peer.waitForMethod(QStringLiteral("tresorerie.list"), from).is_null());
    }

    void signingOutEmptiesTheLedger()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        f.identity.signIn(QString());
        QVERIFY(QTest::qWaitFor([&] { return f.ledger->entries().isEmpty(); }));
        QCOMPARE(f.ledger->stats(), TresorerieStats());
    }
};

QUORVAL_TEST_MAIN(TestTresorerieProvider)
#include "test_tresorerie_provider.moc"
