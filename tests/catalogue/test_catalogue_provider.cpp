/*
 * Runs a `CatalogueProvider` against a scripted peer and compares what it sends, what it then
 * holds and what it reports. A test usually scripts the reply to `catalogue.list` first, because
 * the provider loads as soon as it is built, then waits for that load through `loaded` and changes
 * the scripts for the case at hand. Frame counts taken before a step show whether the step caused
 * a request. The rules that run through the cases are that a failure keeps the previous list and
 * sets an error, and that a successful change reloads the list before its task ends.
 */
#include "core/providers/catalogue_provider.h"
#include "core/models/reply_shape.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

#include <QSignalSpy>

// CatalogueProvider against the test peer: the item reader, the sorted
// list and its failures, the four methods with their params and failures,
// the agents' catalogue tools, the account's token events.
namespace {

// Both timestamps are filled in because the reader refuses an item that lacks one; the cases that
// use this helper vary only id, name and, if need be, price.
Json item(const char* id, const char* nom, double prix = 10)
{
    return Json{{"id", id},
                {"type_prestation", "service"},
                {"nom", nom},
                {"description", nullptr},
                {"prix_unitaire_ht", prix},
                {"tva_taux", 20},
                {"unite", "h"},
                {"created_at_unix", 1767225600},
                {"updated_at_unix", 1767225600}};
}

// Starting from an explicit array makes `listOf({})` an empty list `[]`; a default `Json` would be
// null, which is not a list.
Json listOf(std::initializer_list<Json> items)
{
    Json list = Json::array();
    for (const Json& i : items)
        list.push_back(i);
    return list;
}

// Keeps the provider's order, so comparing the result with a list also verifies the sorting.
QStringList names(const QList<CatalogueItem>& items)
{
    QStringList out;
    for (const CatalogueItem& i : items)
        out << i.nom();
    return out;
}

// A provider on a ready link whose first load (started by its constructor)
// has ended.
std::unique_ptr<CatalogueProvider> loaded(HolderFixture& f)
{
    // Taken before construction, since the constructor itself sends the request that is being
    // waited for.
    const int before = f.peer.countOf("catalogue.list");
    auto p = std::make_unique<CatalogueProvider>(*f.daemon);
    // Both conditions are needed: the count proves that this provider's request reached the peer,
    // and the flag that its reply was handled. On a time-out the result is null, so callers must
    // verify it before use.
    if (!QTest::qWaitFor(
            [&] { return f.peer.countOf("catalogue.list") == before + 1 && !p->isLoading(); }))
        return nullptr;
    return p;
}

// The spaces around the name show that texts are sent untrimmed. The absent description is what
// tells adding from updating: the first sends null, the second an empty text.
const CatalogueDraft kDraft{QStringLiteral("vente"),
                            QStringLiteral(" Ciment "),
                            std::nullopt,
                            QStringLiteral("u"),
                            12.5,
                            5.5};

} // namespace

class TestCatalogueProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingAnItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("read"); // "type|nom|description|prix|tva|unite", or the failure
        // The member "stock", unknown to the reader, is ignored.
        QTest::newRow("whole")
            << QByteArray(
                   "{'id':'c1','type_prestation':'vente','nom':'Ciment','description':'35 kg',"
                   "'prix_unitaire_ht':9.8,'tva_taux':20.0,'unite':'u','created_at_unix':1,"
                   "'updated_at_unix':2,'stock':3}")
            << "vente|Ciment|35 kg|9.8|20|u";
        // Two defaults at once: a missing type reads as "service", and a null description as none,
        // shown here as "-".
        QTest::newRow("type absent, integer price, null description")
            << QByteArray("{'id':'c1','nom':'Pose','description':null,'prix_unitaire_ht':150,"
                          "'tva_taux':10,'unite':'m2','created_at_unix':1,'updated_at_unix':2}")
            << "service|Pose|-|150|10|m2";
        // A missing member and one that is null are reported alike, as the "null name" row below
        // confirms.
        QTest::newRow("created_at_unix missing")
            << QByteArray("{'id':'c1','nom':'Pose','prix_unitaire_ht':1,'tva_taux':10,"
                          "'unite':'h','updated_at_unix':2}")
            << "\"created_at_unix\" : membre requis attendu, reçu null";
        // A fraction is refused rather than cut to 2; the message names the JSON type, which is
        // "number" for whole and fractional values alike.
        QTest::newRow("updated_at_unix not whole")
            << QByteArray("{'id':'c1','nom':'Pose','prix_unitaire_ht':1,'tva_taux':10,"
                          "'unite':'h','created_at_unix':1,'updated_at_unix':2.5}")
            << "\"updated_at_unix\" : entier attendu, reçu number";
        QTest::newRow("price as text")
            << QByteArray("{'id':'c1','nom':'Pose','prix_unitaire_ht':'12','tva_taux':10,"
                          "'unite':'h','created_at_unix':1,'updated_at_unix':2}")
            << "\"prix_unitaire_ht\" : nombre attendu, reçu string";
        QTest::newRow("null name")
            << QByteArray("{'id':'c1','nom':null,'prix_unitaire_ht':1,'tva_taux':10,"
                          "'unite':'h','created_at_unix':1,'updated_at_unix':2}")
            << "\"nom\" : membre requis attendu, reçu null";
        // With no member to blame, the message puts "(article)" where the member's name would
        // stand.
        QTest::newRow("not an object")
            << QByteArray("[1]") << "\"(article)\" : objet attendu, reçu array";
    }

    // A successful read and a failure both end up as one text, so a single column can expect
    // either. Only `ReplyShape::Error` is caught; another exception would fail the test.
    void readingAnItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, read);
        QString got;
        try {
            const CatalogueItem i = CatalogueItem::fromJson(quotedJson(json.constData()));
            got = QStringList{i.typePrestation(),
                              i.nom(),
                              i.description().value_or(QStringLiteral("-")),
                              QString::number(i.prixUnitaireHt()),
                              QString::number(i.tvaTaux()),
                              i.unite()}
                      .join(u'|');
        } catch (const ReplyShape::Error& e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, read);
    }

    void theListIsSortedByNameAnyCase()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Scripted before the provider exists, because its first request leaves from the
        // constructor.
        f.peer.replyOk("catalogue.list",
                       listOf({item("1", "béton"), item("2", "Abri"), item("3", "Étagère"),
                               item("4", "zinc"), item("5", "abri")}));
        auto p = loaded(f);
        QVERIFY(p);
        // A call without arguments still sends an empty object as its params, not null.
        QCOMPARE_JSON(f.peer.frameOf("catalogue.list")->at("params"), Json::object());
        const QStringList sorted = names(p->items());
        // Case is ignored but accents are not folded: "É" has a higher code than "z", so "Étagère"
        // comes after "zinc" instead of between "béton" and "zinc".
        QCOMPARE(sorted.mid(2), (QStringList{"béton", "zinc", "Étagère"}));
        // "Abri" and "abri" are equal when case is ignored, so their order is left open and the
        // two are compared as a set.
        QCOMPARE(QSet<QString>(sorted.begin(), sorted.begin() + 2),
                 (QSet<QString>{"Abri", "abri"}));
        QVERIFY(!p->error());
        QCOMPARE(p->item("4")->nom(), QStringLiteral("zinc"));
        QVERIFY(!p->item("9"));
    }

    void aFailedLoadKeepsTheList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("error");
        // The reply's status is fine and the list is well formed; one unreadable item is enough to
        // fail the whole load, and the message is the reader's own.
        QTest::newRow("an item that does not read")
            << "ok"
            << QByteArray("[{'id':'x','nom':'X','prix_unitaire_ht':1,'tva_taux':1,"
                          "'unite':'u','updated_at_unix':1}]")
            << "\"created_at_unix\" : membre requis attendu, reçu null";
        QTest::newRow("result not a list")
            << "ok" << QByteArray("{'items':[]}") << "Format de réponse invalide";
        QTest::newRow("no status")
            << "nostatus" << QByteArray("{'result':[]}") << "Format de réponse invalide";
        QTest::newRow("daemon error") << "error" << QByteArray() << "Exception: Base indisponible";
        QTest::newRow("time-out") << "never" << QByteArray()
                                  << "TimeoutException: Timeout sur catalogue.list après 60s";
    }

    // Begins with a good load of one item, makes the next one fail in the row's way, then lets a
    // third succeed, so that both the kept list and the cleared error can be seen.
    void aFailedLoadKeepsTheList()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        QFETCH(QString, error);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose")}));
        auto p = loaded(f);
        QVERIFY(p);
        // Held in an optional so that the shortened waits exist for the time-out row alone and can
        // be ended before the last load.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"ok")
            f.peer.replyOk("catalogue.list", quotedJson(result.constData()));
        else if (kind == u"nostatus")
            f.peer.replyWithoutStatus("catalogue.list", quotedJson(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("catalogue.list", QStringLiteral("Base indisponible"));
        else {
            // Nothing will ever answer, so only the time-out ends the load. The waits are
            // shortened to keep the test quick, yet the expected message still speaks of 60 s.
            f.peer.replyNever("catalogue.list");
            shortWaits.emplace();
        }
        TaskWait::result(p->loadItems());
        shortWaits.reset();
        // The item from the first load is still there beside the error: a failed load replaces
        // nothing.
        QCOMPARE(names(p->items()), QStringList{"Pose"});
        QCOMPARE(p->error().value_or(QString()), error);
        QVERIFY(!p->isLoading());

        // The next load starts with no error.
        f.peer.replyOk("catalogue.list", listOf({}));
        // An empty list is a valid answer, so here the old item does go, unlike after a failure.
        TaskWait::result(p->loadItems());
        QVERIFY(!p->error());
        QVERIFY(p->items().isEmpty());
    }

    // Follows an add, two updates and a delete, each of which must send exactly its params and be
    // followed by one reload.
    void changesSendTheirItemAndReload()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose")}));
        auto p = loaded(f);
        QVERIFY(p);
        QSignalSpy changes(p.get(), &CatalogueProvider::changed);
        // Holds the value of `isLoading()` at each `changed` signal, which reveals a flag that
        // drops for a moment between the change and its reload.
        QList<bool> loading;
        connect(p.get(), &CatalogueProvider::changed, [&] { loading << p->isLoading(); });

        // Add: texts as given, an absent description as null, the list reloaded.
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose"), item("2", "Ciment")}));
        // Taken after the first load, so that the difference counts only the reload caused by the
        // change.
        int lists = f.peer.countOf("catalogue.list");
        // The task ends only once the reload has ended too, which is why the new count can be read
        // below without another wait.
        QVERIFY(TaskWait::result(p->addItem(kDraft)));
        QCOMPARE_JSON(f.peer.frameOf("catalogue.add")->at("params"),
                      quotedJson("{'item':{'type_prestation':'vente','nom':' Ciment ',"
                                 "'description':null,'prix_unitaire_ht':12.5,'tva_taux':5.5,"
                                 "'unite':'u'}}"));
        QCOMPARE(f.peer.countOf("catalogue.list"), lists + 1);
        QCOMPARE(p->count(), 2);
        // Loading from the change's start to its end, through the reload.
        QCOMPARE(loading, (QList<bool>{true, true, true, false}));

        // Update: the id first; an empty description is sent empty, so
        // that it clears the stored one.
        lists = f.peer.countOf("catalogue.list");
        QVERIFY(TaskWait::result(p->updateItem("2", kDraft)));
        QCOMPARE_JSON(f.peer.frameOf("catalogue.update")->at("params"),
                      quotedJson("{'id':'2','item':{'type_prestation':'vente','nom':' Ciment ',"
                                 "'description':'','prix_unitaire_ht':12.5,'tva_taux':5.5,"
                                 "'unite':'u'}}"));
        CatalogueDraft described = kDraft;
        described.description = QStringLiteral("Sac de 35 kg");
        // A first `catalogue.update` frame is already recorded; searching from this position finds
        // the second one, which carries the description.
        const int from = f.peer.frames().size();
        QVERIFY(TaskWait::result(p->updateItem("2", described)));
        QCOMPARE(QString::fromStdString(f.peer.frameOf("catalogue.update", from)
                                            ->at("params")["item"]["description"]
                                            .get<std::string>()),
                 QStringLiteral("Sac de 35 kg"));

        QVERIFY(TaskWait::result(p->deleteItem("2")));
        QCOMPARE_JSON(f.peer.frameOf("catalogue.delete")->at("params"), quotedJson("{'id':'2'}"));
        // Two updates and one delete since the count was last taken, each with its own reload:
        // three in all.
        QCOMPARE(f.peer.countOf("catalogue.list"), lists + 3);
        QVERIFY(!p->error());
        QVERIFY(!p->isLoading());
    }

    void aRefusedChangeSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("daemon error") << "error"
                                      << "Exception: Article introuvable";
        // A reply without a status can still carry `error.message`; that text is shown as it is,
        // without the "Exception: " put before an error the daemon reports.
        QTest::newRow("no status, with a message") << "nostatus-message"
                                                   << "Quota atteint";
        // With neither status nor message there is nothing to quote, so a general text takes its
        // place.
        QTest::newRow("no status, no message") << "nostatus"
                                               << "Erreur inconnue";
        // The message names the method that was called, here the update and not the list.
        QTest::newRow("time-out") << "never"
                                  << "TimeoutException: Timeout sur catalogue.update après 60s";
    }

    // Every row refuses an update of an existing item, and the outcome must be the same but for
    // the text: false, an error, no reload, the list as it was.
    void aRefusedChangeSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose")}));
        auto p = loaded(f);
        QVERIFY(p);
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"error")
            f.peer.replyError("catalogue.update", QStringLiteral("Article introuvable"));
        else if (kind == u"nostatus-message")
            f.peer.replyWithoutStatus("catalogue.update",
                                      quotedJson("{'error':{'message':'Quota atteint'}}"));
        else if (kind == u"nostatus")
            f.peer.replyWithoutStatus("catalogue.update");
        else {
            f.peer.replyNever("catalogue.update");
            shortWaits.emplace();
        }
        // The baseline for the check that a refused change asks for no new list; a successful one
        // would add one.
        const int lists = f.peer.countOf("catalogue.list");
        QVERIFY(!TaskWait::result(p->updateItem("1", kDraft)));
        QCOMPARE(p->error().value_or(QString()), error);
        QVERIFY(!p->isLoading());
        QCOMPARE(f.peer.countOf("catalogue.list"), lists);
        QCOMPARE(names(p->items()), QStringList{"Pose"});
    }

    // Offline, loads do nothing; changes fail at once and say so.
    void theLinkDown()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose")}));
        auto p = loaded(f);
        QVERIFY(p);
        // Cut only after a full load, so that there is a list to be kept while offline.
        f.daemon->disconnect();
        QVERIFY(!f.daemon->isConnected());
        // No call below may add to this number: offline, requests are neither sent nor tried.
        const int frames = f.peer.frames().size();

        QSignalSpy changes(p.get(), &CatalogueProvider::changed);
        TaskWait::result(p->loadItems());
        // A load that does nothing must not signal either, or views would redraw for no reason.
        QCOMPARE(changes.count(), 0);
        QVERIFY(!TaskWait::result(p->addItem(kDraft)));
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Daemon non connecté"));
        // One signal, for the error alone: the change fails before loading starts, so there is no
        // start and end to announce.
        QCOMPARE(changes.count(), 1);
        QVERIFY(!TaskWait::result(p->updateItem("1", kDraft)));
        QVERIFY(!TaskWait::result(p->deleteItem("1")));
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Daemon non connecté"));
        QVERIFY(!p->isLoading());
        QCOMPARE(f.peer.frames().size(), frames);
        QCOMPARE(names(p->items()), QStringList{"Pose"});

        // A catalogue tool while the link is down loads nothing either.
        f.peer.pushEvent("tool.done", Json{{"tool", "catalogue_update_item"}});
        QCOMPARE(f.peer.frames().size(), frames);
    }

    void theAgentsCatalogueToolsReload()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        int lists = f.peer.countOf("catalogue.list");
        for (const char* tool :
             {"catalogue_add_item", "catalogue_update_item", "catalogue_delete_item"}) {
            f.peer.pushEvent("tool.done", Json{{"tool", tool}});
            // The reload comes in answer to an event, with no task to wait on, so the peer's count
            // is polled; on failure the tool's name tells which one was missed.
            QVERIFY2(QTest::qWaitFor([&] { return f.peer.countOf("catalogue.list") == lists + 1; }),
                     tool);
            // Taken afresh for each tool, so that every event must cause a reload of its own.
            lists = f.peer.countOf("catalogue.list");
        }
        // A tool that only reads, a name that merely begins like a known one, and a tool of
        // another domain: names are matched whole, not by prefix.
        for (const char* tool : {"catalogue_list", "catalogue_add_item_x", "devis_create"})
            f.peer.pushEvent("tool.done", Json{{"tool", tool}});
        // A reload that must not happen cannot be waited for; the round trip leaves room for one
        // to show before the count is compared.
        f.roundTrip();
        QCOMPARE(f.peer.countOf("catalogue.list"), lists);
        // Nor does the link's own notification.
        f.notifyFromLink();
        f.roundTrip();
        QCOMPARE(f.peer.countOf("catalogue.list"), lists);
    }

    void tokenEventsFollowTheAccount()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("catalogue.list", listOf({item("1", "Pose")}));
        auto p = loaded(f);
        QVERIFY(p);

        // A new token of the same account reloads.
        int lists = f.peer.countOf("catalogue.list");
        f.identity.changeToken(QStringLiteral("token-2"));
        QVERIFY(QTest::qWaitFor([&] { return f.peer.countOf("catalogue.list") == lists + 1; }));
        // The reload must be over before requests are held, or its ordinary reply could be
        // mistaken for the held one.
        QVERIFY(QTest::qWaitFor([&] { return !p->isLoading(); }));

        // Signing out empties the list at once; a load still on its way for
        // the account that left is dropped.
        HeldRequests held;
        // From here the peer keeps the request unanswered, which lets the test place the sign-out
        // in the middle of a load.
        held.install(f.peer, "catalogue.list");
        p->loadItems();
        // Signing out before the request has arrived would leave no late reply to drop.
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));
        f.identity.signOut();
        // Read straight after the sign-out, with no wait between: the list must not outlive the
        // account even for a moment.
        QVERIFY(p->items().isEmpty());
        // The late reply is a valid one with an item in it, so if the list stays empty it is
        // because the reply was dropped, not because it failed.
        f.peer.answer(held.requests[0],
                      DaemonPeer::okReply(held.requests[0], listOf({item("1", "Pose")})));
        QVERIFY(QTest::qWaitFor([&] { return !p->isLoading(); }));
        QVERIFY(p->items().isEmpty());
        // Dropping the reply is no failure, so the next account does not start with an error.
        QVERIFY(!p->error());

        // Signed in again: the next token event on a connected link reloads.
        f.peer.clearScripts();
        // Another item than before, so that the final list can only come from the new account's
        // load.
        f.peer.replyOk("catalogue.list", listOf({item("2", "Ciment")}));
        f.identity.signIn(QStringLiteral("uid-2"));
        // The link must be up before the token changes, because loads do nothing while it is down.
        QVERIFY(f.waitConnected());
        f.identity.changeToken(QStringLiteral("token-3"));
        QVERIFY(QTest::qWaitFor([&] { return p->count() == 1; }));
        QCOMPARE(names(p->items()), QStringList{"Ciment"});
    }
};

QUORVAL_TEST_MAIN(TestCatalogueProvider)
#include "test_catalogue_provider.moc"
