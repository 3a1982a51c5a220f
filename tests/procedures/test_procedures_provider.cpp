/*
 * Tests the provider of procedures against a test peer whose replies are set by hand, so that each
 * outcome can be forced: a good reply, an error, a reply of the wrong shape, or no link at all. A
 * typical test sets the reply, makes the call, waits for its task, then checks both the frame that
 * was sent and the state left in the provider. The peer keeps a reply until another one replaces
 * it, so a reply for a reload must be set before the call that triggers it. Failures show as false
 * or empty results and a log line.
 */
#include "core/providers/procedures_provider.h"
#include "settings/holder_fixture.h"
#include "support/json_compare.h"
#include "support/test_main.h"

namespace {

// The third record has neither category nor tags, which puts it in the default category "Général".
// The tag "Devis" has a capital to test the search in any case.
const char* const kThree =
    "{'procedures':["
    "{'id':'p1','name':'Processus de "
    "facturation','category':'Facturation','tags':['facture','client'],"
    "'preview':'Créer la facture'},"
    "{'id':'p2','name':'Relance des "
    "devis','category':'Commercial','tags':['Devis'],'preview':'Rappel à 8 jours'},"
    "{'id':'p3','name':'Sauvegardes','preview':'Chaque vendredi'}]}";

// Keeps the order of the list, so comparing the ids checks the order as well as the content.
QStringList idsOf(const QList<BusinessProcedure>& list)
{
    QStringList ids;
    for (const BusinessProcedure& p : list)
        ids << p.id();
    return ids;
}

// Waits for the first load, so the tests start on a settled list. The fixture owns the daemon used
// here and must outlive the provider returned.
std::unique_ptr<ProceduresProvider> loadedProvider(HolderFixture& f)
{
    auto p = std::make_unique<ProceduresProvider>(*f.daemon);
    TaskWait::result(p->refresh());
    return p;
}

// Only the id varies: with one the draft changes a procedure, without one it creates a procedure.
ProcedureDraft draft(std::optional<QString> id)
{
    return {std::move(id),
            QStringLiteral("Relance"),
            QStringLiteral("## Étapes"),
            QStringLiteral("Commercial"),
            {QStringLiteral("devis"), QStringLiteral("relance")}};
}

} // namespace

class TestProceduresProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listSearchAndCategories()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("memory.list", quotedJson(kThree));
        auto p = loadedProvider(f);
        // The list is asked for with no parameters: the search and the categories are worked out
        // in the provider from the whole list.
        QCOMPARE_JSON(f.peer.frameOf("memory.list")->at("params"), Json::object());
        QCOMPARE(idsOf(p->procedures()), (QStringList{"p1", "p2", "p3"}));
        // Sorted by name and not in list order, where Facturation comes first. "Général" is there
        // because of p3, which names no category.
        QCOMPARE(p->categories(), (QStringList{"Commercial", "Facturation", "Général"}));

        p->setSearch(QStringLiteral("devis"));
        QCOMPARE(idsOf(p->procedures()), QStringList{"p2"});
        // The total ignores the search: one procedure is listed and three are held.
        QCOMPARE(p->totalCount(), 3);
        // A search made only of spaces filters nothing, although spaces around a word do count in
        // the match.
        p->setSearch(QStringLiteral("   "));
        QCOMPARE(idsOf(p->procedures()), (QStringList{"p1", "p2", "p3"}));
        // The default category can be searched like a written one, which is how p3 is found.
        p->setSearch(QStringLiteral("général"));
        QCOMPARE(idsOf(p->procedures()), QStringList{"p3"});
    }

    void aFailedListKeepsTheOldOne()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("memory.list", quotedJson(kThree));
        auto p = loadedProvider(f);
        LogCapture log;

        f.peer.replyError("memory.list", QStringLiteral("Mémoire indisponible"));
        TaskWait::result(p->refresh());
        // The first record is readable and the second is not. The whole reply is dropped: the
        // total stays at 3 and does not become 1.
        f.peer.replyOk("memory.list",
                       quotedJson("{'procedures':[{'id':'p9'},{'id':'p8','tags':'x'}]}"));
        TaskWait::result(p->refresh());
        QCOMPARE(p->totalCount(), 3);
        // A failed load must also end the loading state, or the screen would wait for ever.
        QVERIFY(!p->isLoading());
        QVERIFY(
            log.contains("[ProceduresProvider] Erreur refresh : Exception: Mémoire indisponible"));
        QVERIFY(log.contains("[ProceduresProvider] Erreur refresh : \"tags\" is string"));

        // A successful reply with no "procedures" field counts as an empty list. Unlike a failure,
        // it replaces the old one.
        f.peer.replyOk("memory.list", Json::object());
        TaskWait::result(p->refresh());
        QCOMPARE(p->totalCount(), 0);
    }

    void fullContent()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        LogCapture log;

        f.peer.replyOk("memory.get",
                       quotedJson("{'id':'p1','name':'Facturation','content':'## Tout le texte'}"));
        const auto full = TaskWait::result(p->getFullContent("p1"));
        QCOMPARE_JSON(f.peer.frameOf("memory.get")->at("params"), quotedJson("{'id':'p1'}"));
        QVERIFY(full);
        QCOMPARE(full->content(), QStringLiteral("## Tout le texte"));

        // This reply holds a status and no record at all, so there is nothing to return.
        f.peer.replyWithoutStatus("memory.get", quotedJson("{'status':'ok'}"));
        QVERIFY(!TaskWait::result(p->getFullContent("p1")));
        f.peer.replyError("memory.get", QStringLiteral("Procédure introuvable"));
        QVERIFY(!TaskWait::result(p->getFullContent("p1")));
        QVERIFY(log.contains("[ProceduresProvider] Erreur get : Exception: Procédure introuvable"));
        // A name of the wrong type must end in an empty result; the reading error does not reach
        // the caller.
        f.peer.replyOk("memory.get", quotedJson("{'id':'p1','name':['Facturation']}"));
        QVERIFY(!TaskWait::result(p->getFullContent("p1")));
    }

    void saveSendsItsParamsInOrderThenReloads()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);

        // Set only after the first load, so the total of 3 checked below comes from the reload
        // made by the save.
        f.peer.replyOk("memory.list", quotedJson(kThree));
        // The number of frames so far marks where to start looking, so that an earlier frame
        // cannot be taken for this one.
        int from = f.peer.frames().size();
        QVERIFY(TaskWait::result(p->saveProcedure(draft(QStringLiteral("p2")))));
        QCOMPARE_JSON(
            f.peer.frameOf("memory.save", from)->at("params"),
            quotedJson("{'id':'p2','name':'Relance','content':'## Étapes','category':'Commercial',"
                       "'tags':['devis','relance']}"));
        QCOMPARE(p->totalCount(), 3); // reloaded before the result

        // A missing id and an empty one mean the same, a new procedure: in both cases "id" is left
        // out of the message and not sent empty.
        for (const std::optional<QString>& none :
             {std::optional<QString>(), std::optional<QString>(QString())}) {
            from = f.peer.frames().size();
            QVERIFY(TaskWait::result(p->saveProcedure(draft(none))));
            QVERIFY(!f.peer.frameOf("memory.save", from)->at("params").contains("id"));
        }

        LogCapture log;
        f.peer.replyError("memory.save", QStringLiteral("Titre déjà utilisé"));
        QVERIFY(!TaskWait::result(p->saveProcedure(draft({}))));
        QVERIFY(log.contains("[ProceduresProvider] Erreur save : Exception: Titre déjà utilisé"));
    }

    void deleteTellsItsOutcome()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("memory.list", quotedJson(kThree));
        auto p = loadedProvider(f);

        // The new list lacks p3 as well as p2. Finding only p1 afterwards proves that the list was
        // loaded again; removing p2 locally would have left p1 and p3.
        f.peer.replyOk("memory.list", quotedJson("{'procedures':[{'id':'p1'}]}"));
        QVERIFY(TaskWait::result(p->deleteProcedure("p2")));
        QCOMPARE_JSON(f.peer.frameOf("memory.delete")->at("params"), quotedJson("{'id':'p2'}"));
        QCOMPARE(idsOf(p->procedures()), QStringList{"p1"});

        LogCapture log;
        f.peer.replyError("memory.delete", QStringLiteral("Procédure introuvable"));
        QVERIFY(!TaskWait::result(p->deleteProcedure("p2")));
        QVERIFY(
            log.contains("[ProceduresProvider] Erreur delete : Exception: Procédure introuvable"));
    }

    void offlineNothingIsSent()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("memory.list", quotedJson(kThree));
        auto p = loadedProvider(f);
        f.daemon->disconnect();
        // Counted after the disconnection, so any later frame comes from the calls below.
        const int frames = f.peer.frames().size();
        QSignalSpy changes(p.get(), &ProceduresProvider::changed);

        QVERIFY(!TaskWait::result(p->getFullContent("p1")));
        QVERIFY(!TaskWait::result(p->saveProcedure(draft({}))));
        QVERIFY(!TaskWait::result(p->deleteProcedure("p1")));
        // An offline refresh leaves everything as it was: no frame, no change signal, and the
        // three procedures still there.
        TaskWait::result(p->refresh());
        QCOMPARE(f.peer.frames().size(), frames);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(p->totalCount(), 3);
    }

    void refreshesJoinTheListInFlight()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The reply is delayed by the last argument. By the time refresh has finished, a single
        // memory.list must have reached the peer, and its reply must have filled the list.
        f.peer.replyOk("memory.list", quotedJson(kThree), 200);
        ProceduresProvider p(*f.daemon);
        TaskWait::result(p.refresh());
        QCOMPARE(f.peer.countOf("memory.list"), 1);
        QCOMPARE(p.totalCount(), 3);
    }

    void anotherAccountGetsItsOwnProcedures()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("memory.list", quotedJson(kThree));
        auto p = loadedProvider(f);

        // Set before the change of account, because signing in starts the load by itself; no
        // refresh is called here.
        f.peer.replyOk("memory.list", quotedJson("{'procedures':[{'id':'autre'}]}"));
        f.identity.signIn(QStringLiteral("uid-2"));
        // No event is processed between the sign-in and this check: the old account's procedures
        // must be gone at once, not when the new list arrives.
        QCOMPARE(p->totalCount(), 0);
        QVERIFY(p->categories().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return idsOf(p->procedures()) == QStringList{"autre"}; }));

        // An empty user id means signed out, and the list is emptied at once here too.
        f.identity.signIn(QString());
        QCOMPARE(p->totalCount(), 0);
    }
};

QUORVAL_TEST_MAIN(TestProceduresProvider)
#include "test_procedures_provider.moc"
