/*
 * Drives a TresorerieProvider over a link to a test peer and checks what it sends, what it keeps
 * and what it reports. The fixture installs the records on the peer, creates the provider and
 * waits for the first list. A test then replaces the peer's answer to a method, runs an operation
 * to its end through TaskWait or raises a tool event, and compares entries, totals and error text.
 * The number of frames noted before an operation marks where the search for later requests starts.
 * The first cases need no link and check only the JSON readers and the category lists.
 */
#include "core/models/reply_shape.h"
#include "core/providers/tresorerie_provider.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "tresorerie_records.h"
#include "support/readiness_waits.h"

// The ledger's records read strictly, and the holder on a live link to the
// test peer serving the development daemon's ledger: loading, the addition,
// change and deletion that wait for their reload, failures, the finished
// tools and the change of account.
namespace {

// The records are given a function that returns this fixed value in place of a clock, so the
// results do not depend on the day of the run.
constexpr qint64 kNow = 1767225600;

// The order of construction matters: the base class comes first and supplies peer and daemon, then
// the records, then the provider. Destruction runs the other way, so the provider goes before the
// daemon object it was built on.
struct LedgerFixture : HolderFixture {
    TresorerieRecords records{[] { return kNow; }};
    std::unique_ptr<TresorerieProvider> ledger;

    LedgerFixture()
    {
        // Installed before the provider exists, so that its first request for the list is already
        // answered from these records.
        records.install(peer);
        ledger = std::make_unique<TresorerieProvider>(*daemon);
        // Stays false when the base class did not get its link, without waiting further, or when
        // no entry arrives in time. An empty ledger would look the same as one not loaded, so the
        // records must start with at least one entry. A constructor cannot end a test, which is
        // why the tests check ready themselves.
        ready = ready && QTest::qWaitFor([&] { return !ledger->entries().isEmpty(); });
    }
    // Counts the requests for a method from position from onwards. The tests take that position
    // from peer.frames().size(), so methods() must have one item for each frame.
    int count(const QString& method, int from = 0) const
    {
        int n = 0;
        const QStringList methods = peer.methods();
        for (int i = from; i < methods.size(); ++i)
            n += methods[i] == method;
        return n;
    }
};

// Carries no id, since an addition leaves it to the records to assign one. The same members also
// serve as a change.
Json payment()
{
    return quotedJson("{'type_flux':'entree','montant':1200.0,'libelle':'Paiement FAC-1 · Mme "
                      "Roux','categorie':'prestation','date_unix':1767225600,"
                      "'notes':'Créé automatiquement depuis la facture FAC-1'}");
}

} // namespace

// Each test that needs a link builds its own fixture, so an answer replaced on one peer does not
// carry over into the next test.
class TestTresorerieProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The result is not checked here; the tests that follow verify ready on their own fixture.
    void initTestCase()
    {
        // The process's first link pays for loading the peer's TLS and
        // WebSocket code, which on a busy machine can outlast the scaled
        // opening limit: opened once here, so that no test depends on it.
        LedgerFixture warmUp;
    }

    void anEntryIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // its toJson, or "" when unreadable
        // The JSON is written with single quotes for readability and converted by quotedJson.
        // Every member may be absent; a missing direction reads as incoming.
        QTest::newRow("empty: the defaults")
            << QByteArray("{}")
            << QByteArray("{'id':'','type_flux':'entree','montant':0.0,'libelle':'',"
                          "'categorie':'autre','date_unix':0,'document_id':null,'notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        // 12 becomes 12.0, and 7.9 seconds are cut to 7, not rounded to 8. A null text falls back
        // to its default, a null document_id stays null, and an unknown member is ignored.
        QTest::newRow("an integer amount, a cut date, null members")
            << QByteArray("{'id':'tr_1','type_flux':'sortie','montant':12,'date_unix':7.9,"
                          "'document_id':null,'libelle':null,'other':[1]}")
            << QByteArray("{'id':'tr_1','type_flux':'sortie','montant':12.0,'libelle':'',"
                          "'categorie':'autre','date_unix':7,'document_id':null,'notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        // A direction outside the two known ones is kept as it came, not replaced by the default.
        QTest::newRow("a vault document")
            << QByteArray("{'document_id':'cf_3','type_flux':'remboursement'}")
            << QByteArray("{'id':'','type_flux':'remboursement','montant':0.0,'libelle':'',"
                          "'categorie':'autre','date_unix':0,'document_id':'cf_3','notes':'',"
                          "'created_at_unix':0,'updated_at_unix':0}");
        // A member of the wrong type is refused, even where the text could be converted to a
        // number.
        QTest::newRow("an amount as text") << QByteArray("{'montant':'12'}") << QByteArray();
        QTest::newRow("an id as a number") << QByteArray("{'id':3}") << QByteArray();
        QTest::newRow("a category as a list") << QByteArray("{'categorie':['loyer']}") << QByteArray();
        // A valid JSON number, but far beyond what a 64-bit integer holds, so it has to be refused
        // before any conversion.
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
        // Comparing the written form checks all members at once, the defaults included.
        QCOMPARE_JSON(TresorerieEntry::fromJson(quotedJson(json.constData())).toJson(),
                      quotedJson(expected.constData()));
    }

    void theCategoriesOfEachDirection()
    {
        QCOMPARE(TresorerieCats::forFlux(QStringLiteral("entree")),
                 (QStringList{"prestation", "vente", "remboursement", "subvention", "autre"}));
        const QStringList sorties{"loyer",     "salaires",   "charges",
                                  "matériel",  "marketing",  "banque",
                                  "fournitures", "déplacement", "autre"};
        // Only the exact lower-case "entree" selects the incoming list. Another case, an empty
        // text or an unknown direction gets the outgoing one.
        for (const char* flux : {"sortie", "Entree", "", "virement"})
            QCOMPARE(TresorerieCats::forFlux(QString::fromUtf8(flux)), sorties);
    }

    void theTotalsAreTheDaemonsOwn()
    {
        // A fractional count is cut, 3.9 to 3, as with the dates of an entry.
        QCOMPARE(TresorerieStats::fromJson(quotedJson("{'solde':12,'count':3.9}")).count(), qint64(3));
        // Nothing is derived from the other members: with only 5.5 going out, the balance stays
        // 0.0 and does not become -5.5.
        const TresorerieStats partial = TresorerieStats::fromJson(quotedJson("{'total_sorties':5.5}"));
        QCOMPARE(partial.totalSorties(), 5.5);
        QCOMPARE(partial.solde(), 0.0);
        QCOMPARE(partial.totalEntrees(), 0.0);
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 TresorerieStats::fromJson(quotedJson("{'solde':'12'}")));
    }

    void theLedgerLoadsOnALiveLink()
    {
        // No test code calls refresh() here: the provider asks for the list by itself.
        LedgerFixture f;
        QVERIFY(f.ready);
        const Json served = f.records.listResult();
        QCOMPARE(f.ledger->entries().size(), qsizetype(served["entries"].size()));
        QCOMPARE_JSON(f.ledger->entries().first().toJson(), served["entries"][0]);
        QCOMPARE(f.ledger->stats().count(), qint64(served["entries"].size()));
        QCOMPARE(f.ledger->stats().solde(), served["solde"].get<double>());
        QVERIFY(!f.ledger->error());
        // The derived lists keep the ledger's order and leave other directions out.
        const QList<TresorerieEntry> in = f.ledger->entrees();
        const QList<TresorerieEntry> out = f.ledger->sorties();
        QCOMPARE(in.size() + out.size(), f.ledger->entries().size());
        QVERIFY(std::all_of(in.begin(), in.end(), [](const auto& e) { return e.isEntree(); }));
        // The expected id is found by walking the full list, so the derived list must begin with
        // the first outgoing entry of the ledger.
        QCOMPARE(out.first().id(), [&] {
            for (const TresorerieEntry& e : f.ledger->entries())
                if (e.isSortie())
                    return e.id();
            return QString();
        }());
    }

    void aListWithoutResultIsAnEmptyLedger()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        // The reply echoes the id of the request, so that it can be matched, but has no result
        // member. That reads as an empty ledger with zero totals and counts as a success.
        f.peer.setHandler(QStringLiteral("tresorerie.list"),
                          [](const Json& r) -> std::optional<Json> {
                              return Json{{"id", r.value("id", Json())}, {"status", "ok"}};
                          });
        TaskWait::result(f.ledger->refresh());
        QVERIFY(f.ledger->entries().isEmpty());
        QCOMPARE(f.ledger->stats(), TresorerieStats());
        QVERIFY(!f.ledger->error());
    }

    void aChangeSendsTheIdFirstAndReloads()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        const QString id = f.ledger->entries().first().id();
        // Taken before the change, so the requests made while the ledger was first loaded are not
        // counted below.
        const int from = f.peer.frames().size();
        const std::optional<TresorerieEntry> changed = TaskWait::result(f.ledger->updateEntry(
            id, quotedJson("{'type_flux':'sortie','montant':80.0,'libelle':'Loyer','categorie':'loyer',"
                           "'date_unix':1767225600,'notes':''}")));
        QVERIFY(changed);
        QCOMPARE(changed->id(), id);
        QCOMPARE(changed->montantSigne(), QStringLiteral("-80.00 €"));
        // The caller passes the id separately and the provider puts it in front of the given
        // members, which follow in their own order.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("tresorerie.update"), from)->at("params"),
                      quotedJson(("{'id':'" + id.toStdString() +
                                  "','type_flux':'sortie','montant':80.0,'libelle':'Loyer',"
                                  "'categorie':'loyer','date_unix':1767225600,'notes':''}")
                                     .c_str()));
        // One reload belongs to the change, and it is over when the task ends: the new label is
        // there without any further wait.
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 1);
        QCOMPARE(f.ledger->entries().first().libelle(), QStringLiteral("Loyer"));

        // Refused: none, the message kept, no reload.
        const int again = f.peer.frames().size();
        // The records know no such id, so the peer answers with an error.
        QVERIFY(!TaskWait::result(f.ledger->updateEntry(QStringLiteral("tr_inconnu"), Json::object())));
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Mouvement introuvable"));
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), again), 0);
    }

    void aDeletionEndsOnceTheListIsReloaded()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        const qsizetype before = f.ledger->entries().size();
        const QString id = f.ledger->entries().first().id();
        const int from = f.peer.frames().size();
        QVERIFY(TaskWait::result(f.ledger->deleteEntry(id)));
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("tresorerie.delete"), from)->at("params"),
                      Json({{"id", id.toStdString()}}));
        // Already one shorter without waiting, because the task ends after the reload.
        QCOMPARE(f.ledger->entries().size(), before - 1);

        // Refused: false and the daemon's message.
        QVERIFY(!TaskWait::result(f.ledger->deleteEntry(id)));
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Mouvement introuvable"));

        // Accepted, then the reload fails: still true, the reload's text kept.
        f.peer.replyError(QStringLiteral("tresorerie.list"), QStringLiteral("Base indisponible"));
        // The peer deletes the entry, but the provider cannot fetch the new list and keeps the old
        // one. With 5 entries at the start, the first deletion leaves 4; after this one the peer
        // holds 3 while the provider still shows 4.
        QVERIFY(TaskWait::result(f.ledger->deleteEntry(f.ledger->entries().first().id())));
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Base indisponible"));
        QCOMPARE(f.ledger->entries().size(), before - 1);

        // Offline: false at once, nothing sent, the text stays.
        f.peer.closeClients();
        // The provider has to see the link as closed before the next calls, or they could still be
        // sent as if it were open.
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        QVERIFY(!TaskWait::result(f.ledger->deleteEntry(id)));
        QVERIFY(!TaskWait::result(f.ledger->updateEntry(id, Json::object())));
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Base indisponible"));
    }

    void aReplyForTheAccountThatLeftIsDropped_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("addition") << "tresorerie.add";
        QTest::newRow("change") << "tresorerie.update";
        QTest::newRow("deletion") << "tresorerie.delete";
        QTest::newRow("list") << "tresorerie.list";
    }

    // Holds one request back, switches the account while it is under way, and only then answers
    // it. One body serves all four methods, so the steps after the request are the same for each
    // row.
    void aReplyForTheAccountThatLeftIsDropped()
    {
        QFETCH(QString, method);
        LedgerFixture f;
        QVERIFY(f.ready);
        HeldRequests held;
        held.install(f.peer, method);
        // Stays empty for the list row, where only the ledger is compared and not the outcome of
        // refresh().
        std::optional<QCoro::Task<bool>> outcome;
        const QString id = f.ledger->entries().first().id();
        if (method == QLatin1String("tresorerie.list"))
            f.ledger->refresh();
        else if (method == QLatin1String("tresorerie.delete"))
            outcome = [](TresorerieProvider* p, QString i) -> QCoro::Task<bool> {
                // The provider and the id are parameters, not captures. A coroutine copies its
                // parameters into its own frame, whereas captures live in the lambda object, which
                // is gone at the end of this statement while the task is still waiting.
                co_return co_await p->deleteEntry(i);
            }(f.ledger.get(), id);
        else
            outcome = [](TresorerieProvider* p, QString m, QString i) -> QCoro::Task<bool> {
                // Both operations give an optional entry, reduced here to whether there is one, so
                // that all rows share one type of outcome.
                const std::optional<TresorerieEntry> e =
                    m == QLatin1String("tresorerie.add") ? co_await p->addEntry(payment())
                                                         : co_await p->updateEntry(i, payment());
                co_return e.has_value();
            }(f.ledger.get(), method, id);
        // The request must have reached the peer before the account changes; otherwise the test
        // would not cover a reply that comes too late.
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));

        // Another account signs in: its ledger starts empty, and the reply
        // asked for by the one before (a success or a failure) changes nothing.
        f.peer.replyOk(QStringLiteral("tresorerie.list"),
                       quotedJson("{'entries':[{'id':'b1','montant':5}],'solde':5,'count':1}"));
        // The answer for the new account is set before signing in, since the sign-in itself starts
        // a load. In the list row it also has to take over from the handler that holds requests
        // back.
        f.identity.signIn(QStringLiteral("uid-2"));
        // Checked without a wait: the old account's entries and totals must be gone as soon as
        // signIn returns.
        QVERIFY(f.ledger->entries().isEmpty());
        QCOMPARE(f.ledger->stats(), TresorerieStats());
        // This one reply would be a usable result for any of the four methods: it has entries for
        // the list and an id for a single entry. If it were accepted, a1 would show up in the
        // ledger.
        f.peer.answer(held.requests[0],
                      DaemonPeer::okReply(held.requests[0],
                                          quotedJson("{'entries':[{'id':'a1','montant':9}],'id':'a1'}")));
        // The dropped operation still has to end, as a failure, and must not leave its caller
        // waiting.
        if (outcome)
            QVERIFY(!TaskWait::result(std::move(*outcome)));
        // Waiting for the loading flag as well makes sure that no load is still running when the
        // entries are compared.
        QVERIFY(QTest::qWaitFor([&] {
            return f.ledger->entries().size() == 1 && !f.ledger->isLoading();
        }, 10000));
        QCOMPARE(f.ledger->entries().first().id(), QStringLiteral("b1"));
        QVERIFY(!f.ledger->error());
    }

    void anAdditionIsSentAsGivenAndEndsOnceTheListIsReloaded()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        // Marks the start, so the count below covers just the reload that the addition causes.
        const int from = f.peer.frames().size();
        const std::optional<TresorerieEntry> entry =
            TaskWait::result(f.ledger->addEntry(payment()));
        QVERIFY(entry);
        // The records number a new entry by their size after adding it: with 5 records before, the
        // new id is tr_6.
        QCOMPARE(entry->id(), QStringLiteral("tr_%1").arg(f.records.entries().size()));
        QCOMPARE(entry->montant(), 1200.0);
        // Sent unchanged, in its key order.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("tresorerie.add"), from)->at("params"),
                      payment());
        // The reload has come back when the addition ends.
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 1);
        QCOMPARE(f.ledger->entries().size(), qsizetype(f.records.entries().size()));
        QCOMPARE(f.ledger->stats().count(), qint64(f.records.entries().size()));
    }

    void anAdditionWithoutResultGivesTheDefaultEntry()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        // Accepted, but without a result member. This is no failure: the provider hands back an
        // entry with all defaults and still reloads the list, where the real entry would appear.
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

    // The first column picks the peer's behaviour. An empty error means that the wording is left
    // open.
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
        std::optional<ShortReadinessWaits> shortWaits;
        if (script == QLatin1String("error")) {
            f.peer.replyError(method, QStringLiteral("Montant refusé"));
        } else if (script == QLatin1String("never")) {
            f.peer.replyNever(method);
            // Kept in the optional until the test ends, so it is still in force during the
            // addition below.
            shortWaits.emplace();
        } else {
            // The peer reports success, but the amount is a text, so the entry cannot be read and
            // the addition counts as failed.
            f.peer.replyOk(method, quotedJson("{'montant':'beaucoup'}"));
        }
        const int from = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        QVERIFY(f.ledger->error());
        // For the unreadable entry it is enough that some message exists, as checked just above.
        if (!error.isEmpty())
            QCOMPARE(*f.ledger->error(), error);
        // The list is fetched again only after an accepted addition, so the entries stay those of
        // the first load.
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 0); // no reload
        QCOMPARE(f.ledger->entries().size(), qsizetype(f.records.entries().size()));
    }

    void offlineNothingIsSentAndTheKeptTextStays()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        // Leaves a known message behind, so that the offline call below can be seen not to change
        // it.
        f.peer.replyError(QStringLiteral("tresorerie.add"), QStringLiteral("Refusé"));
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        f.peer.closeClients();
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        // Noted after the link closed: any frame counted from here on would come from the offline
        // addition.
        const int from = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        QCOMPARE(f.peer.frames().size(), from);
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Refusé"));
    }

    void anUnreadableListKeepsThePreviousOne()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        // The first entry is readable, the second has its amount as a text. One bad entry rejects
        // the whole reply, so neither "a" nor the new balance may appear.
        f.peer.replyOk(QStringLiteral("tresorerie.list"),
                       quotedJson("{'entries':[{'id':'a'},{'id':'b','montant':'12'}],'solde':1}"));
        // Raised directly on the daemon object; the event makes the provider reload, with no tool
        // run.
        Q_EMIT f.daemon->toolDoneEvents(QStringLiteral("tresorerie_add_entry"));
        QVERIFY(QTest::qWaitFor([&] { return f.ledger->error().has_value(); }));
        // The records themselves were not changed, so their size is still that of the list loaded
        // before.
        QCOMPARE(f.ledger->entries().size(), qsizetype(f.records.entries().size()));
        QCOMPARE(f.ledger->stats().count(), qint64(f.records.entries().size()));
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
        // Near misses: a dot for the underscore, a capital letter, and a tool of another area.
        for (const char* tool : {"tresorerie.add", "Tresorerie_add", "devis_create"})
            Q_EMIT f.daemon->toolDoneEvents(QString::fromLatin1(tool));
        // The absence of a request cannot be waited for. One exchange with the peer gives a reload
        // started by mistake the time to show up before the count.
        f.roundTrip();
        QCOMPARE(f.count(QStringLiteral("tresorerie.list"), from), 0);
        // The counterpart: a tool of the ledger does cause the request, so the zero above is not
        // due to events going unheard.
        Q_EMIT f.daemon->toolDoneEvents(QStringLiteral("tresorerie_delete_entry"));
        QVERIFY(!f.peer.waitForMethod(QStringLiteral("tresorerie.list"), from).is_null());
    }

    void signingOutEmptiesTheLedgerAndKeepsTheText()
    {
        LedgerFixture f;
        QVERIFY(f.ready);
        f.peer.replyError(QStringLiteral("tresorerie.add"), QStringLiteral("Refusé"));
        QVERIFY(!TaskWait::result(f.ledger->addEntry(payment())));
        // An empty account id stands for being signed out.
        f.identity.signIn(QString());
        // The list is emptied and the totals go back to their defaults, but the message of the
        // refused addition remains, as no successful load follows to clear it.
        QVERIFY(QTest::qWaitFor([&] { return f.ledger->entries().isEmpty(); }));
        QCOMPARE(f.ledger->stats(), TresorerieStats());
        QCOMPARE(f.ledger->error().value_or(QString()), QStringLiteral("Refusé"));
    }
};

QUORVAL_TEST_MAIN(TestTresorerieProvider)
#include "test_tresorerie_provider.moc"
