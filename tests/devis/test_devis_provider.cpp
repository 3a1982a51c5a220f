/*
 * Scripts a daemon peer and checks what DevisProvider asks of it, how it turns replies into lists
 * and totals, and which error text it keeps. A test sets replies on f.peer, builds a provider,
 * usually through loaded(), runs a task to its end with TaskWait, then compares the provider's
 * state with the frames the peer received. A devis.list reply that the first load should get must
 * be set before the provider is built. Counts of devis.list frames taken before a step tell
 * whether that step reloaded the list.
 */
#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

#include <QSignalSpy>

// DevisProvider against the test peer: the list and its views, every
// operation with its failures, the finished tools of its family, sign-out
// and the templates.
namespace {

// The clock is fixed to this instant and document() derives its dates from it, so what is overdue
// does not depend on the day of the run.
constexpr qint64 kNow = 1767225600;
constexpr qint64 kDay = 86400;

// Turns each apostrophe into a double quote, so {'id':'x'} reads as {"id":"x"} and the JSON below
// needs no escapes. A text passed through here therefore cannot contain an apostrophe.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// One document of the list; `ttc` is its total with tax (one line at 0 % VAT).
Json document(const char* id, const char* type, const char* status, double ttc = 0,
              std::optional<qint64> dueIn = std::nullopt, const char* email = "client@exemple.fr")
{
    Json d{{"id", id},
           {"numero", std::string("N-") + id},
           {"type_doc", type},
           {"status", status},
           {"client_email", email},
           {"date_unix", kNow - 10 * kDay}};
    // dueIn is an offset in seconds from kNow: -kDay means due yesterday. Without it the key is
    // still present, with a null value.
    d["echeance_unix"] = dueIn ? Json(kNow + *dueIn) : Json();
    // The line gives no quantity and is counted as one unit, so at 0 % tax the document's total is
    // exactly ttc.
    d["lignes"] = Json::array({Json{{"prix_unitaire_ht", ttc}, {"taux_tva", 0}}});
    return d;
}

Json listOf(std::initializer_list<Json> docs)
{
    // Built from an explicit array, so listOf({}) gives an empty "documents" list and not a null
    // one. That case is tested on its own.
    Json list = Json::array();
    for (const Json& d : docs)
        list.push_back(d);
    Json result = Json::object();
    result["documents"] = list;
    return result;
}

// Keeps the order of the list, so comparing ids checks the order as well as the content.
QStringList ids(const QList<DevisDocument>& docs)
{
    QStringList out;
    for (const DevisDocument& d : docs)
        out << d.id();
    return out;
}

// A provider on a ready link whose first refresh (started by its
// constructor) has ended.
std::unique_ptr<DevisProvider> loaded(HolderFixture& f)
{
    // Counted beforehand because the same fixture can serve several providers in turn, as the loop
    // over empty replies does. The wait needs both conditions: the request reaches the peer while
    // its reply is still to come. Gives null on a time-out, hence the QVERIFY(p) in the callers.
    // The provider is built on f's daemon, so f has to outlive it; the tests declare f first.
    const int before = f.peer.countOf("devis.list");
    auto p = std::make_unique<DevisProvider>(*f.daemon);
    if (!QTest::qWaitFor(
            [&] { return f.peer.countOf("devis.list") == before + 1 && !p->isLoading(); }))
        return nullptr;
    return p;
}

} // namespace

class TestDevisProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }

    void refreshReadsTheListAndItsViews()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Each document is there for one rule. f2 is sent and overdue, f3 sent but due tomorrow,
        // f4 late with no e-mail address. f5 and a1 are past their date too, but cancelled and a
        // credit note, so neither may count. d3 is accepted and so no longer waits for an answer.
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé", 100),
                                             document("f1", "facture", "payée", 1000),
                                             document("f2", "facture", "envoyée", 200, -kDay),
                                             document("f3", "facture", "envoyée", 300, kDay),
                                             document("f4", "facture", "en_retard", 400, -kDay, ""),
                                             document("f5", "facture", "annulée", 500, -kDay),
                                             document("a1", "avoir", "envoyé", 50, -kDay),
                                             document("d2", "devis", "envoyé", 70),
                                             document("d3", "devis", "accepté", 80)}));
        auto p = loaded(f);
        QVERIFY(p);
        QCOMPARE(p->documents().size(), 9);
        QVERIFY(!p->error());

        // The status refresh goes first, neither awaited nor answered for.
        const QStringList methods = f.peer.methods();
        QVERIFY(methods.indexOf("devis.refresh_statuses") < methods.indexOf("devis.list"));
        // The requests carry an empty object as parameters, not null.
        QCOMPARE_JSON(f.peer.frameOf("devis.list")->at("params"), Json::object());
        QCOMPARE_JSON(f.peer.frameOf("devis.refresh_statuses")->at("params"), Json::object());

        QCOMPARE(ids(p->documents()),
                 (QStringList{"d1", "f1", "f2", "f3", "f4", "f5", "a1", "d2", "d3"}));
        QCOMPARE(ids(p->devis()), (QStringList{"d1", "d2", "d3"}));
        QCOMPARE(ids(p->factures()), (QStringList{"f1", "f2", "f3", "f4", "f5"}));
        QCOMPARE(ids(p->avoirs()), QStringList{"a1"});
        // f4 is just as late but has no address to send a reminder to; f5 and a1 have one but are
        // not late invoices.
        QCOMPARE(ids(p->facturesEnRetardAvecEmail()), QStringList{"f2"});
        // d1 and d2, the quotes with the status "envoyé"; d3 has been accepted.
        QCOMPARE(p->devisEnAttente(), 2);
        // f1 alone is paid. The invoices still open appear in the next two sums, not here.
        QCOMPARE(p->caFacture(), 1000.0);
        QCOMPARE(p->caEnAttente(), 500.0); // f2 and f3; f2, overdue, also counts late
        QCOMPARE(p->caEnRetard(), 600.0);  // f2 and f4; the credit note never counts

        // Loading from the start to the end of a refresh, each notified.
        QSignalSpy changes(p.get(), &DevisProvider::changed);
        // The task is kept and not awaited yet, which lets the test see that refresh() sets the
        // loading state and notifies before it returns. The second notification comes with the end
        // of the task.
        auto again = p->refresh();
        QVERIFY(p->isLoading());
        QCOMPARE(changes.count(), 1);
        TaskWait::result(std::move(again));
        QVERIFY(!p->isLoading());
        QCOMPARE(changes.count(), 2);

        // A filled list is not refreshed again by a notification of the link.
        const int lists = f.peer.countOf("devis.list");
        f.notifyFromLink();
        // A request sent by mistake needs time to reach the peer; the round trip gives it that
        // before the count is read.
        f.roundTrip();
        QCOMPARE(f.peer.countOf("devis.list"), lists);
    }

    void emptyRepliesGiveAnEmptyListAndAreRefreshedAgain()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Three ways for a reply to hold no documents: a null result, an object without the key,
        // and a null under the key. None of them is an error.
        for (const Json& result : {Json(), Json::object(), parse("{'documents':null}")}) {
            f.peer.replyOk("devis.list", listOf({document("d1", "devis", "brouillon")}));
            // A new provider for each reply, first filled with one document so that the emptying
            // can be seen. The one before is destroyed at the end of its round; otherwise a single
            // notification would cause several requests and the exact count below would fail.
            auto p = loaded(f);
            QVERIFY(p);
            QCOMPARE(p->documents().size(), 1);
            f.peer.replyOk("devis.list", result);
            TaskWait::result(p->refresh());
            QVERIFY(p->documents().isEmpty());
            QVERIFY(!p->error());
            QCOMPARE(p->devisEnAttente(), 0);
            QCOMPARE(p->caFacture() + p->caEnAttente() + p->caEnRetard(), 0.0);

            // An account without documents is refreshed at each notification.
            const int lists = f.peer.countOf("devis.list");
            f.notifyFromLink();
            QVERIFY(QTest::qWaitFor([&] { return f.peer.countOf("devis.list") == lists + 1; }));
        }
    }

    // "kind" chooses how the peer answers, "result" serves for "ok" alone, and "error" is the text
    // the provider must end up with.
    void unreadableListsAndFailuresKeepTheList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("error");
        // The first element is valid, yet the whole list is refused: the provider does not keep
        // the part it could read.
        QTest::newRow("element not an object") << "ok" << QByteArray("{'documents':[{'id':'x'},3]}")
                                               << "Réponse illisible du daemon (devis.list)";
        // A number where a text belongs is not converted; it makes the list unreadable.
        QTest::newRow("number for a text")
            << "ok" << QByteArray("{'documents':[{'id':'x','client_nom':12}]}")
            << "Réponse illisible du daemon (devis.list)";
        QTest::newRow("documents not a list") << "ok" << QByteArray("{'documents':'aucun'}")
                                              << "Réponse illisible du daemon (devis.list)";
        QTest::newRow("daemon error") << "error" << QByteArray() << "Base indisponible";
        // The text names 60 s although the test shortens the real wait: the message does not
        // follow the shortened delay.
        QTest::newRow("time-out") << "never" << QByteArray() << "Timeout sur devis.list après 60s";
    }

    void unreadableListsAndFailuresKeepTheList()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        QFETCH(QString, error);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "brouillon")}));
        auto p = loaded(f);
        QVERIFY(p);
        LogCapture log;
        if (kind == u"ok")
            f.peer.replyOk("devis.list", parse(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("devis.list", error);
        // Held in an optional so that the short waits outlive the if block and cover the refresh
        // below. They are ended right after it, so the second refresh runs with the usual delays.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"never") {
            f.peer.replyNever("devis.list");
            shortWaits.emplace();
        }
        TaskWait::result(p->refresh());
        shortWaits.reset();
        // The list loaded before the failure stays, so a passing fault does not empty the screen.
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
        QCOMPARE(p->error().value_or(QString()), error);
        QVERIFY(!p->isLoading());
        // An unreadable reply is also logged, since the text for the user does not say what was
        // wrong with it.
        if (kind == u"ok")
            QVERIFY(log.contains("[DevisProvider] Réponse inattendue de devis.list"));

        // The next refresh starts with no error.
        f.peer.replyOk("devis.list", listOf({}));
        TaskWait::result(p->refresh());
        QVERIFY(!p->error());
    }

    void theLatestRefreshWins()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        HeldRequests held;
        // The requests are kept unanswered, which lets the test reply in an order of its choice.
        // Index 0 is the constructor's refresh, 1 the one asked for below, 2 and 3 the last pair.
        held.install(f.peer, "devis.list");
        // Built directly, because loaded() waits for the first refresh to end and here that one is
        // held.
        DevisProvider p(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));
        // The returned task is dropped on purpose; the refresh goes on without anyone awaiting it.
        p.refresh();
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 2; }));

        // The newer request is answered first, and that alone ends the loading, although the older
        // one is still open.
        f.peer.answer(
            held.requests[1],
            DaemonPeer::okReply(held.requests[1], listOf({document("new", "devis", "brouillon")})));
        QVERIFY(QTest::qWaitFor([&] { return !p.isLoading(); }));
        QCOMPARE(ids(p.documents()), QStringList{"new"});
        // The older reply, arriving last, is dropped; so is its failure.
        f.peer.answer(
            held.requests[0],
            DaemonPeer::okReply(held.requests[0], listOf({document("old", "devis", "brouillon")})));
        f.roundTrip();
        QCOMPARE(ids(p.documents()), QStringList{"new"});

        // While two are in flight, loading lasts until the latest ends.
        p.refresh();
        p.refresh();
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 4; }));
        // The failure of the older request of the pair must change nothing: no error text, and
        // loading goes on until request 3 is answered.
        f.peer.answer(held.requests[2],
                      DaemonPeer::errorReply(held.requests[2], QStringLiteral("ancienne")));
        f.roundTrip();
        QVERIFY(p.isLoading());
        QVERIFY(!p.error());
        f.peer.answer(held.requests[3], DaemonPeer::okReply(held.requests[3], listOf({})));
        QVERIFY(QTest::qWaitFor([&] { return !p.isLoading(); }));
        QVERIFY(p.documents().isEmpty());
    }

    void finishedToolsOfTheFamilyRefresh()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "brouillon")}));
        auto p = loaded(f);
        QVERIFY(p);
        int lists = f.peer.countOf("devis.list");
        // Both spellings of the family's prefix count, "devis_" and "devis.". The count is read
        // again after each tool, so that each must cause a reload of its own.
        for (const char* tool : {"devis_create", "devis.update"}) {
            f.peer.pushEvent("tool.done", Json{{"tool", tool}});
            QVERIFY2(QTest::qWaitFor([&] { return f.peer.countOf("devis.list") == lists + 1; }),
                     tool);
            lists = f.peer.countOf("devis.list");
        }
        // "devisx" and "devis" begin like the family but lack the separator, and the other two
        // belong to other families. They are sent together, as none may cause a request.
        for (const char* tool : {"devisx", "devis", "catalogue_add_item", "tresorerie_add"})
            f.peer.pushEvent("tool.done", Json{{"tool", tool}});
        f.roundTrip();
        QCOMPARE(f.peer.countOf("devis.list"), lists);

        // No longer followed once disposed.
        p->dispose();
        f.peer.pushEvent("tool.done", Json{{"tool", "devis_create"}});
        f.notifyFromLink();
        f.roundTrip();
        QCOMPARE(f.peer.countOf("devis.list"), lists);
    }

    void operationsSendTheirRequestsAndRefresh()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé"),
                                             document("d2", "devis", "brouillon")}));
        auto p = loaded(f);
        QVERIFY(p);

        // Create: the caller's map unchanged; the document returned; a refresh.
        int lists = f.peer.countOf("devis.list");
        // Includes a null due date, which has to reach the daemon as null and not be dropped: the
        // parameters are compared with this same value.
        const Json fields =
            parse("{'type_doc':'devis','client_nom':'Léa','lignes':[],'echeance_unix':null}");
        // The reply gives three fields only; those it leaves out do not make it unreadable.
        f.peer.replyOk("devis.create",
                       parse("{'id':'d3','numero':'D-2026-003','client_nom':'Léa'}"));
        const auto created = TaskWait::result(p->createDocument(fields));
        QVERIFY(created);
        QCOMPARE(created->numero(), QStringLiteral("D-2026-003"));
        QCOMPARE_JSON(f.peer.frameOf("devis.create")->at("params"), fields);
        // Read without waiting: the reload's request has reached the peer by the time the
        // operation's task ends.
        QCOMPARE(f.peer.countOf("devis.list"), lists + 1);

        // Update: "id" first, then the fields in their order (an "id" among
        // them replaces it).
        f.peer.replyOk("devis.update", parse("{'id':'d1','status':'annulée'}"));
        QVERIFY(
            TaskWait::result(p->updateDocument("d1", parse("{'status':'annulée','notes':'x'}"))));
        QCOMPARE_JSON(f.peer.frameOf("devis.update")->at("params"),
                      parse("{'id':'d1','status':'annulée','notes':'x'}"));
        // An earlier devis.update frame is already recorded, so the search for the second one has
        // to start from here.
        const int from = int(f.peer.frames().size());
        // The id among the fields wins: the request goes out for d9, not for the d1 given as first
        // argument.
        QVERIFY(TaskWait::result(p->updateDocument("d1", parse("{'notes':'y','id':'d9'}"))));
        QCOMPARE_JSON(f.peer.frameOf("devis.update", from)->at("params"),
                      parse("{'id':'d9','notes':'y'}"));

        // Duplicate and convert.
        f.peer.replyOk("devis.duplicate", parse("{'id':'d4','numero':'D-2026-004'}"));
        QCOMPARE(TaskWait::result(p->duplicateDocument("d1"))->numero(),
                 QStringLiteral("D-2026-004"));
        QCOMPARE_JSON(f.peer.frameOf("devis.duplicate")->at("params"), parse("{'id':'d1'}"));
        f.peer.replyOk("devis.to_facture",
                       parse("{'id':'f9','numero':'F-2026-009','type_doc':'facture'}"));
        // The second argument is the number of days until the invoice is due, sent as
        // "echeance_jours".
        QCOMPARE(TaskWait::result(p->convertToFacture("d1", 45))->typeDoc(),
                 QStringLiteral("facture"));
        QCOMPARE_JSON(f.peer.frameOf("devis.to_facture")->at("params"),
                      parse("{'id':'d1','echeance_jours':45}"));

        // Get: the document, no refresh.
        lists = f.peer.countOf("devis.list");
        f.peer.replyOk("devis.get", parse("{'id':'d2','objet':'Parquet'}"));
        QCOMPARE(TaskWait::result(p->getDocument("d2"))->objet(), QStringLiteral("Parquet"));
        QCOMPARE_JSON(f.peer.frameOf("devis.get")->at("params"), parse("{'id':'d2'}"));

        // Delete: removed locally, no refresh; an unknown id still notifies.
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé"),
                                             document("d2", "devis", "brouillon")}));
        TaskWait::result(p->refresh());
        lists = f.peer.countOf("devis.list");
        QVERIFY(TaskWait::result(p->deleteDocument("d2")));
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
        // Created after the first deletion, so the one change it counts is that of the unknown id,
        // which leaves the list as it was.
        QSignalSpy changes(p.get(), &DevisProvider::changed);
        QVERIFY(TaskWait::result(p->deleteDocument("nope")));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
        QCOMPARE(f.peer.countOf("devis.list"), lists);
    }

    // A reply without a document is a failure, never a document with the
    // id "".
    void repliesWithoutADocumentFail_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("reply"); // merged into {"id", "status": "ok"}
        // Five methods by three replies gives fifteen rows. In the last of the three the result
        // has a number but no id, so it is the id that makes a reply a document.
        for (const char* method :
             {"devis.get", "devis.create", "devis.update", "devis.duplicate", "devis.to_facture"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, no result").arg(QLatin1String(method))))
                << QString::fromLatin1(method) << QByteArray("{}");
            QTest::newRow(qPrintable(QStringLiteral("%1, null result").arg(QLatin1String(method))))
                << QString::fromLatin1(method) << QByteArray("{'result':null}");
            QTest::newRow(qPrintable(QStringLiteral("%1, no id").arg(QLatin1String(method))))
                << QString::fromLatin1(method) << QByteArray("{'result':{'numero':'D-1'}}");
        }
    }

    void repliesWithoutADocumentFail()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, reply);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé")}));
        auto p = loaded(f);
        QVERIFY(p);
        // The status says "ok", so the daemon reports success and the failure can come from
        // nothing but the missing document.
        Json extra = parse(reply.constData());
        extra["status"] = "ok";
        f.peer.replyWithoutStatus(method, extra);
        const int lists = f.peer.countOf("devis.list");
        std::optional<DevisDocument> got;
        // Leads from the method's name to the call that sends it; the calls all return an optional
        // document, so one check serves for the five.
        if (method == u"devis.get")
            got = TaskWait::result(p->getDocument("d1"));
        else if (method == u"devis.create")
            got = TaskWait::result(p->createDocument(Json::object()));
        else if (method == u"devis.update")
            got = TaskWait::result(p->updateDocument("d1", parse("{'notes':'z'}")));
        else if (method == u"devis.duplicate")
            got = TaskWait::result(p->duplicateDocument("d1"));
        else
            got = TaskWait::result(p->convertToFacture("d1", 30));
        QVERIFY(!got);
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Réponse du daemon sans document"));
        // The list is not reloaded after such a reply, not even for the methods that reload after
        // a success.
        QCOMPARE(f.peer.countOf("devis.list"), lists);
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
    }

    void failedOperationsKeepTheirMessage()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "facture", "envoyée")}));
        auto p = loaded(f);
        QVERIFY(p);
        // The four failures follow one another on the same provider, so each text must replace the
        // one before it. The daemon's own words are passed on as they are.
        f.peer.replyError("devis.create", QStringLiteral("Client inconnu"));
        QVERIFY(!TaskWait::result(p->createDocument(Json::object())));
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Client inconnu"));
        f.peer.replyError("devis.delete",
                          QStringLiteral("Une facture émise ne peut pas être supprimée"));
        QVERIFY(!TaskWait::result(p->deleteDocument("d1")));
        // A refused deletion must not take the document out: the local removal waits for the
        // daemon's consent.
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
        QCOMPARE(p->error().value_or(QString()),
                 QStringLiteral("Une facture émise ne peut pas être supprimée"));
        f.peer.replyNever("devis.update");
        {
            // Confined to a block, so the duplicate that follows runs with the usual delays again.
            const ShortReadinessWaits shortWaits;
            QVERIFY(!TaskWait::result(p->updateDocument("d1", Json::object())));
        }
        QCOMPARE(p->error().value_or(QString()),
                 QStringLiteral("Timeout sur devis.update après 60s"));
        // The id is there, but the quantity is the text '2' and is not converted to a number. The
        // message names the method whose reply could not be read.
        f.peer.replyOk("devis.duplicate", parse("{'id':'d2','lignes':[{'quantite':'2'}]}"));
        QVERIFY(!TaskWait::result(p->duplicateDocument("d1")));
        QCOMPARE(p->error().value_or(QString()),
                 QStringLiteral("Réponse illisible du daemon (devis.duplicate)"));
    }

    // Offline, every operation with a result says why at once, so a screen
    // never shows an older text instead; refresh and loadTemplates stay
    // silent.
    void operationsWhileTheLinkIsDown()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé")}));
        auto p = loaded(f);
        QVERIFY(p);
        // Leaves an error text behind, so the test can tell an operation that sets its own from
        // one that keeps the old.
        f.peer.replyError("devis.create", QStringLiteral("ancienne erreur"));
        QVERIFY(!TaskWait::result(p->createDocument(Json::object())));
        f.daemon->disconnect();
        QVERIFY(!f.daemon->isConnected());
        // Compared again at the end: nothing attempted offline may reach the peer, even later.
        const int frames = f.peer.frames().size();

        QSignalSpy changes(p.get(), &DevisProvider::changed);
        // Neither call may notify, start loading or touch the older error.
        TaskWait::result(p->refresh());
        TaskWait::result(p->loadTemplates());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!p->isLoading());
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("ancienne erreur"));

        // Each one sets the text and notifies.
        const auto failsOffline = [&](auto run) {
            const int before = changes.count();
            const bool failed = !run();
            return failed && changes.count() == before + 1 &&
                   p->error() == QStringLiteral("Daemon non connecté");
        };
        // The optional is reduced to whether it holds a value. The two deletions already give a
        // bool and need no conversion.
        QVERIFY(failsOffline([&] { return bool(TaskWait::result(p->getDocument("d1"))); }));
        QVERIFY(failsOffline(
            [&] { return bool(TaskWait::result(p->createDocument(Json::object()))); }));
        QVERIFY(failsOffline(
            [&] { return bool(TaskWait::result(p->updateDocument("d1", Json::object()))); }));
        QVERIFY(failsOffline([&] { return TaskWait::result(p->deleteDocument("d1")); }));
        QVERIFY(failsOffline([&] { return bool(TaskWait::result(p->duplicateDocument("d1"))); }));
        QVERIFY(
            failsOffline([&] { return bool(TaskWait::result(p->convertToFacture("d1", 30))); }));
        QVERIFY(
            failsOffline([&] { return bool(TaskWait::result(p->saveTemplate(DevisTemplate()))); }));
        QVERIFY(failsOffline([&] { return TaskWait::result(p->deleteTemplate("tpl_1")); }));
        QCOMPARE(f.peer.frames().size(), frames);
        QCOMPARE(ids(p->documents()), QStringList{"d1"});
    }

    void signOutClearsTheAccountsData()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The list, the templates and an error are all filled first, so that each has something to
        // lose at sign-out.
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé")}));
        f.peer.replyOk("devis.template.list",
                       parse("{'templates':[{'id':'tpl_1','name':'Entretien'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        TaskWait::result(p->loadTemplates());
        QCOMPARE(p->templates().size(), 1);
        f.peer.replyError("devis.create", QStringLiteral("Refusé"));
        QVERIFY(!TaskWait::result(p->createDocument(Json::object())));

        // A refresh still on its way when the account leaves is dropped.
        HeldRequests held;
        // Replaces the scripted reply, so the next refresh stays open while the account leaves.
        held.install(f.peer, "devis.list");
        p->refresh();
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));
        QSignalSpy changes(p.get(), &DevisProvider::changed);
        // Checked right after, with no wait: the data must be gone by the time signOut() returns,
        // so no screen can show the former account's documents in between.
        f.identity.signOut();
        QVERIFY(changes.count() >= 1);
        QVERIFY(p->documents().isEmpty());
        QVERIFY(p->templates().isEmpty());
        QVERIFY(!p->error());
        QVERIFY(!p->isLoading());
        // The link goes down with the account: the refresh's failure is not
        // the new account's error.
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        // Lets what the closing link has queued, such as the end of the held refresh, be delivered
        // before the state is checked a second time.
        QCoreApplication::processEvents();
        QVERIFY(p->documents().isEmpty());
        QVERIFY(!p->error());
        QVERIFY(!p->isLoading());
    }

    void newTokenOfTheUserRefreshes()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("devis.list", listOf({document("d1", "devis", "envoyé")}));
        auto p = loaded(f);
        QVERIFY(p);
        const int lists = f.peer.countOf("devis.list");
        // The list is already filled, and a mere notification of the link would not reload it, as
        // the first test shows; a new token must.
        f.identity.changeToken(QStringLiteral("token-2"));
        QVERIFY(QTest::qWaitFor([&] { return f.peer.countOf("devis.list") == lists + 1; }));
    }

    void templatesLoadAndDelete()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        f.peer.replyOk("devis.template.list", parse("{'templates':[{'id':'tpl_1','name':'Entretien'"
                                                    "},{'id':'tpl_2','name':'Peinture'}]}"));
        TaskWait::result(p->loadTemplates());
        QCOMPARE_JSON(f.peer.frameOf("devis.template.list")->at("params"), Json::object());
        // A copy whose data is shared until one side changes; it is compared again after the
        // deletion below.
        const QList<DevisTemplate> snapshot = p->templates();
        QCOMPARE(snapshot.size(), 2);
        // The replies leave out the type and the validity, which then default to "devis" and 30
        // days.
        QCOMPARE(snapshot[0].typeDoc(), QStringLiteral("devis"));
        QCOMPARE(snapshot[0].validiteJours(), 30);

        // An unreadable list keeps the templates, silently.
        QSignalSpy changes(p.get(), &DevisProvider::changed);
        // The first element is readable, but 'x' is not an object, so the whole reply is refused.
        // Unlike a failed devis.list, this sets no error and notifies nobody.
        f.peer.replyOk("devis.template.list", parse("{'templates':[{'id':'tpl_3'},'x']}"));
        TaskWait::result(p->loadTemplates());
        QCOMPARE(p->templates().size(), 2);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!p->error());

        // Deleting removes locally once the daemon accepted, with no reload.
        const int loads = f.peer.countOf("devis.template.list");
        // Refused first, accepted next: the template must survive the refusal, which shows that
        // the removal comes after the daemon's answer.
        f.peer.replyError("devis.template.delete", QStringLiteral("Modèle introuvable"));
        QVERIFY(!TaskWait::result(p->deleteTemplate("tpl_1")));
        QCOMPARE(p->templates().size(), 2);
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Modèle introuvable"));
        f.peer.replyOk("devis.template.delete");
        QVERIFY(TaskWait::result(p->deleteTemplate("tpl_1")));
        QCOMPARE(p->templates().size(), 1);
        QCOMPARE(p->templates()[0].id(), QStringLiteral("tpl_2"));
        QCOMPARE(snapshot.size(), 2); // the copy taken before is unchanged
        QCOMPARE(f.peer.countOf("devis.template.list"), loads);

        // An absent result empties the list.
        for (const Json& result : {Json(), Json::object()}) {
            TaskWait::result(p->deleteTemplate("x")); // nothing to remove
            // Filled again in each round, so that the empty result which follows has something to
            // clear.
            f.peer.replyOk("devis.template.list", parse("{'templates':[{'id':'tpl_9'}]}"));
            TaskWait::result(p->loadTemplates());
            QCOMPARE(p->templates().size(), 1);
            f.peer.replyOk("devis.template.list", result);
            TaskWait::result(p->loadTemplates());
            QVERIFY(p->templates().isEmpty());
        }
    }

    // A save the daemon accepted succeeds, whatever the reload finds.
    void savingATemplate_data()
    {
        QTest::addColumn<QByteArray>("reloaded"); // "" : the reload fails
        QTest::addColumn<QString>("returnedId");
        // The id comes from the reloaded list: tpl_7 bears the saved name, tpl_0 another.
        QTest::newRow("reload names it")
            << QByteArray("{'templates':[{'id':'tpl_0','name':'Autre'},"
                          "{'id':'tpl_7','name':'Salle de bain'}]}")
            << "tpl_7";
        // The save still succeeds when the reload does not show the template; the copy returned
        // then has an empty id.
        QTest::newRow("reload empty") << QByteArray("{'templates':[]}") << "";
        QTest::newRow("reload fails") << QByteArray() << "";
    }

    void savingATemplate()
    {
        QFETCH(QByteArray, reloaded);
        QFETCH(QString, returnedId);
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        // Decides what the reload after the save will find, and so has to be set before
        // saveTemplate() runs.
        if (reloaded.isEmpty())
            f.peer.replyError("devis.template.list", QStringLiteral("indisponible"));
        else
            f.peer.replyOk("devis.template.list", parse(reloaded.constData()));
        // Built without an id, since the daemon has not named it yet; the request compared below
        // has none either. The line inside it keeps its own id, "l1".
        const DevisTemplate fields(QStringLiteral("Salle de bain"), QStringLiteral("devis"),
                                   QStringLiteral("Rénovation"),
                                   {DevisLigne(QStringLiteral("l1"), QStringLiteral("Carrelage"),
                                               12, QStringLiteral("m²"), 68, 10, 0)},
                                   QStringLiteral("Acompte 30 %"), 45, 10);
        const auto saved = TaskWait::result(p->saveTemplate(fields));
        QVERIFY(saved);
        QCOMPARE(saved->id(), returnedId);
        QCOMPARE(saved->name(), QStringLiteral("Salle de bain"));
        // Holds for the failing reload too: its message must not pass for a failure of the save.
        QVERIFY(!p->error());
        QCOMPARE_JSON(
            f.peer.frameOf("devis.template.save")->at("params"),
            parse("{'name':'Salle de "
                  "bain','type_doc':'devis','objet':'Rénovation','lignes':[{'id':'l1',"
                  "'designation':'Carrelage','quantite':12.0,'unite':'m²','prix_unitaire_ht':68.0,"
                  "'taux_tva':10.0,'remise_pct':0.0}],'notes':'Acompte 30 %','validite_jours':45,"
                  "'taux_tva_defaut':10.0}"));

        // Here the save itself is refused, and that one does fail, with the daemon's text.
        f.peer.replyError("devis.template.save", QStringLiteral("Nom déjà pris"));
        QVERIFY(!TaskWait::result(p->saveTemplate(fields)));
        QCOMPARE(p->error().value_or(QString()), QStringLiteral("Nom déjà pris"));
    }
};

QUORVAL_TEST_MAIN(TestDevisProvider)
#include "test_devis_provider.moc"
