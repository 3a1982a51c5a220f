/*
 * Scripts a peer's replies by method name, drives a real provider over the link and checks the
 * outcome on several sides: the provider's own state, the frames the peer received, the log lines
 * and the stored preferences. A typical test builds a HolderFixture, sets the replies the first
 * load needs, calls loaded() to wait for that load, then changes the replies and acts. That order
 * matters, because the constructor asks for the list by itself. Accounts are switched through the
 * fixture's identity, the link is cut by goOffline(), and frame counts taken before an action show
 * what it sent.
 */
#include "core/platform/preferences.h"
#include "core/providers/crm_provider.h"
#include "crm_records.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/test_main.h"
#include "task_store.h"

#include "core/json_variant.h"
#include "support/readiness_waits.h"

#include <QSignalSpy>

// CrmProvider against the test peer: the contact list on the link and the
// account, the search, filters and sorts, the writes and their failures,
// and the daily reminder.
namespace {

// Lets the fixtures write JSON with single quotes, which keeps the C++ literals free of escaped
// double quotes.
Json parse(const char* text)
{
    return quotedJson(text);
}

QStringList ids(const QList<CrmContact>& contacts)
{
    QStringList out;
    for (const CrmContact& c : contacts)
        out << c.id();
    return out;
}

// Reads the ids through the model's role, row by row, so that a test can compare what a view would
// show with what filtered() returns.
QStringList modelIds(CrmContactModel& model)
{
    QStringList out;
    for (int row = 0; row < model.count(); ++row)
        out << model.data(model.index(row), CrmContactModel::ContactIdRole).toString();
    return out;
}

// A holder whose first load, started by its constructor, has ended.
std::unique_ptr<CrmProvider> loaded(HolderFixture& f)
{
    // The count is taken before construction because the constructor sends the request itself.
    // Waiting for the frame alone would be too early: the peer has it before the reply is applied,
    // hence the second condition on isLoading(). A wait that runs out gives nullptr, which the
    // caller's QVERIFY(p) turns into a failure.
    const int before = f.peer.countOf("crm.list");
    auto p = std::make_unique<CrmProvider>(*f.daemon);
    if (!QTest::qWaitFor(
            [&] { return f.peer.countOf("crm.list") == before + 1 && !p->isLoading(); }))
        return nullptr;
    return p;
}

// The params of the last frame of `method`.
Json lastParams(DaemonTestPeer& peer, const char* method)
{
    // Stays a null Json when no frame carries the method, so a comparison with expected params
    // fails instead of matching by accident. Later frames overwrite earlier ones, which leaves the
    // most recent call.
    Json last;
    for (const Json& frame : peer.frameObjects()) {
        if (frame.is_object() && frame.value("method", "") == method)
            last = frame.at("params");
    }
    return last;
}

bool goOffline(HolderFixture& f)
{
    // The wait makes the offline state certain before the caller counts frames; a test that went
    // on at once could still see the link as connected.
    f.daemon->disconnect();
    return QTest::qWaitFor([&] { return !f.daemon->isConnected(); });
}

QString pref(const QString& key)
{
    // The marker tells a key that was removed or never written from one that holds an empty
    // string.
    return Preferences::instance().getString(key).value_or(QStringLiteral("<absent>"));
}

// The contacts of the search, filter and sort fixtures.
const char* const kContacts =
    "{'contacts':["
    "{'id':'a','first_name':'Émile','last_name':'Roux','status':'client','phone':'06 12 34',"
    " 'last_contact_unix':300,'next_followup_unix':5000,'tags':['Chantier']},"
    "{'id':'b','first_name':'anne','company':'Atelier Bois','status':'prospect',"
    " 'phone':'061234','email':'anne@bois.fr','next_followup_unix':1000},"
    "{'id':'c','company':'zinc & co','status':'client','email':'contact@zinc.fr',"
    " 'last_contact_unix':900,'tags':['VIP','chantier naval']},"
    "{'id':'d','first_name':'Bruno','status':'inactif','notes':'anne'}"
    "]}";

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row; the names given to
// QFETCH must match the columns added there.
class TestCrmProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheContactsOfTheDevelopmentDaemon()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        CrmRecords records;
        records.install(f.peer);
        auto p = loaded(f);
        QVERIFY(p);
        // The development records start with nine contacts. The write test counts on this too,
        // since it expects the first contact it creates to be ct_10.
        QCOMPARE(p->contacts().size(), 9);
        QCOMPARE(p->contacts().first().id(), QStringLiteral("ct_1"));
        QCOMPARE(p->filteredModel()->count(), 9);
        // The list request carries an empty object as its params; lastParams() and frameOf() read
        // the key with at(), so it has to be present.
        QCOMPARE_JSON(f.peer.frameOf("crm.list")->at("params"), Json::object());

        const auto contact = TaskWait::result(p->getContact(QStringLiteral("ct_2")));
        QVERIFY(contact);
        QCOMPARE(contact->company(), QStringLiteral("SCI Les Tilleuls"));
        QCOMPARE_JSON(f.peer.frameOf("crm.get")->at("params"), Json({{"id", "ct_2"}}));
        QVERIFY(!TaskWait::result(p->getContact(QStringLiteral("ct_404"))));

        // The samples spread their follow-ups over the past, today and the
        // coming days, and their creation over several months, each before
        // its exchanges.
        QSet<QString> labels;
        QSet<QString> months;
        for (const CrmContact& c : p->contacts()) {
            // Keeps the second blank-separated word of the label, the one that tells the cases
            // apart: a label made of a mark followed by "Demain" gives "Demain", and a late one
            // gives "En".
            labels << c.followupLabel().section(' ', 1, 1);
            QVERIFY(!c.interactions().isEmpty());
            QCOMPARE(c.interactionCount(), c.interactions().size());
            // Contacts are grouped by calendar month of creation, so "2025-03" counts once however
            // many contacts share it. The check further down wants at least four distinct months.
            months << QDateTime::fromSecsSinceEpoch(c.createdAtUnix()).toString(QStringLiteral("yyyy-MM"));
            for (const CrmInteraction& i : c.interactions())
                QVERIFY2(c.createdAtUnix() < i.dateUnix(), qPrintable(c.id()));
        }
        QVERIFY(labels.contains("En") && labels.contains("Aujourd'hui") &&
                labels.contains("Demain") && labels.contains("Dans"));
        QVERIFY(months.size() >= 4);
    }

    void oneUnreadableContactIsSkippedAndCounted()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The first list holds a contact that the second does not. Finding only c1 and c3 later
        // proves that the refresh replaced the list and did not merge into it.
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'old'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        // The capture starts after the first load, so the lines checked below come from the
        // refresh.
        LogCapture log;
        // An agent wrote a follow-up with a fraction, another a number id.
        f.peer.replyOk("crm.list",
                       parse("{'contacts':[{'id':'c1'},{'id':'c2','next_followup_unix':1.5},"
                             "{'id':'c3'},{'id':4},'c5']}"));
        TaskWait::result(p->refresh());
        // Of five entries three are dropped: c2 for its fractional date, 4 for an id that is not
        // text, and 'c5' for not being an object. The two readable ones keep their order, and the
        // summary line reports 3 out of 5.
        QCOMPARE(ids(p->contacts()), (QStringList{"c1", "c3"}));
        QVERIFY(log.contains(QStringLiteral("[CrmProvider] Contact illisible ignoré (c2)")));
        QVERIFY(log.contains(QStringLiteral("[CrmProvider] 3 contact(s) illisible(s) ignoré(s) sur 5")));
        // A bad entry must not be treated as a failed refresh; that path keeps the old list, and
        // c1 and c3 would never appear.
        QVERIFY(!log.contains(QStringLiteral("Erreur refresh")));
    }

    void unreadableListsAndFailuresKeepTheContacts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("contacts not a list") << "ok" << QByteArray("{'contacts':{}}");
        QTest::newRow("result not an object") << "ok" << QByteArray("[1]");
        // The result column is empty for the two rows without a reply body; only the "ok" kind
        // parses it.
        QTest::newRow("daemon error") << "error" << QByteArray();
        QTest::newRow("time-out") << "never" << QByteArray();
    }

    void unreadableListsAndFailuresKeepTheContacts()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        LogCapture log;
        if (kind == u"ok")
            f.peer.replyOk("crm.list", parse(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("crm.list", QStringLiteral("Base indisponible"));
        // An optional, so that only the time-out row creates the object, while its scope still
        // lasts to the end of the test and covers the refresh below.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"never") {
            f.peer.replyNever("crm.list");
            shortWaits.emplace();
        }
        TaskWait::result(p->refresh());
        // Whatever went wrong, the contact from the first load is still there and the loading flag
        // has been lowered again, so a failed refresh neither blanks the list nor leaves the
        // holder busy.
        QCOMPARE(ids(p->contacts()), QStringList{"c1"});
        QVERIFY(!p->isLoading());
        QVERIFY(log.contains(QStringLiteral("[CrmProvider] Erreur refresh : ")));
    }

    void followsTheLinkAndTheAccount()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // A null list is read as an empty one, not as an error. The test needs this empty start,
        // because a notice from the link triggers a load only while there are no contacts.
        f.peer.replyOk("crm.list", parse("{'contacts':null}"));
        auto p = loaded(f);
        QVERIFY(p);
        QVERIFY(p->contacts().isEmpty());
        // Empty: each notification of the live link asks again.
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'},{'id':'c2'}]}"));
        f.notifyFromLink();
        QTRY_COMPARE(ids(p->contacts()), (QStringList{"c1", "c2"}));
        const int lists = f.peer.countOf("crm.list");
        f.notifyFromLink();
        // The round trip gives a request wrongly sent by the second notice the time to reach the
        // peer. Without it the unchanged count would prove nothing.
        f.roundTrip();
        QCOMPARE(f.peer.countOf("crm.list"), lists);

        // A sign-out empties the list (and its model) at once.
        QSignalSpy changes(p.get(), &CrmProvider::changed);
        f.identity.signIn(QString());
        // Checked without waiting: the list and the model must already be empty when signIn()
        // returns, so that one account's contacts are not shown after it has left.
        QVERIFY(p->contacts().isEmpty());
        QCOMPARE(p->filteredModel()->count(), 0);
        QVERIFY(changes.count() >= 1);

        // Another account: its own list once the link has identified it.
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'u2'}]}"));
        f.identity.signIn(QStringLiteral("uid-2"));
        // This wait is needed because the new list comes only after the link has been set up again
        // for uid-2 and a further crm.list has been answered.
        QTRY_COMPARE(ids(p->contacts()), QStringList{"u2"});
        QCOMPARE(modelIds(*p->filteredModel()), QStringList{"u2"});
    }

    void searchFilterAndSortTogether_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("expected");
        // The keys are "anne" (b), "bruno" (d), "zinc & co" (c, from its company) and "émile roux"
        // (a). Comparison is by character code, and é lies after z, so a comes last.
        QTest::newRow("all, by name (accent after z)")
            << "" << "" << "name" << QStringList{"b", "d", "c", "a"};
        QTest::newRow("unknown sort is by name") << "" << "" << "size" << QStringList{"b", "d", "c", "a"};
        // Most recent first: c at 900, then a at 300. b and d have no last contact and follow in
        // the order received.
        QTest::newRow("by last contact, never contacted last")
            << "" << "" << "last_contact" << QStringList{"c", "a", "b", "d"};
        // Soonest first: b at 1000, then a at 5000. c and d have no date and keep the order
        // received; sorting them by name would have put d (bruno) ahead of c (zinc & co).
        QTest::newRow("by follow-up, none last")
            << "" << "" << "followup" << QStringList{"b", "a", "c", "d"};
        // Phone numbers are compared as written. "06 12" is found in a's "06 12 34" but not in b's
        // "061234", and the next row shows the reverse.
        QTest::newRow("phone with its blanks") << "06 12" << "" << "name" << QStringList{"a"};
        QTest::newRow("phone without blanks") << "0612" << "" << "name" << QStringList{"b"};
        // Both sides have to be lowered: if only the tag were, "VIP" would be looked for in "vip"
        // and c would be missed.
        QTest::newRow("upper-case search finds a tag") << "VIP" << "" << "name" << QStringList{"c"};
        QTest::newRow("tags lower-cased") << "chantier" << "" << "followup" << QStringList{"a", "c"};
        // The search text is not trimmed. "chantier " is found in c's tag "chantier naval", while
        // a's tag "Chantier" ends before the blank.
        QTest::newRow("a trailing blank counts") << "chantier " << "" << "name" << QStringList{"c"};
        QTest::newRow("e-mail and company, not notes")
            << "anne" << "" << "name" << QStringList{"b"};
        // Case is folded but accents are not: Émile becomes "émile", which does not contain
        // "emile".
        QTest::newRow("accents count") << "emile" << "" << "name" << QStringList{};
        QTest::newRow("status filter") << "" << "client" << "last_contact" << QStringList{"c", "a"};
        // The two conditions are combined with and: the tag matches a and c, both clients, and the
        // only prospect is b, so nothing is left.
        QTest::newRow("search and filter") << "chantier" << "prospect" << "name" << QStringList{};
    }

    void searchFilterAndSortTogether()
    {
        QFETCH(QString, search);
        QFETCH(QString, status);
        QFETCH(QString, sort);
        QFETCH(QStringList, expected);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse(kContacts));
        auto p = loaded(f);
        QVERIFY(p);
        // Created after the load, so the notifications of the load itself are not part of the
        // count below.
        QSignalSpy changes(p.get(), &CrmProvider::changed);
        p->setSearch(search);
        p->setFilterStatus(status.isEmpty() ? std::nullopt : std::optional<QString>(status));
        p->setSortOrder(sort);
        p->setSortOrder(sort); // unchanged: still a notification
        // One notification for each of the four setter calls. The setters do not compare with the
        // current value: in the first row the search is set to an empty text and the signal still
        // comes.
        QCOMPARE(changes.count(), 4);
        QCOMPARE(ids(p->filtered()), expected);
        // The model and filtered() have to agree in content and order, or a view would show
        // another list than the code works on.
        QCOMPARE(modelIds(*p->filteredModel()), expected);
        QCOMPARE(p->contacts().size(), 4); // the stored list is untouched
    }

    // The sort by name and the search read the display name lowered, with
    // its blanks trimmed and the company when there is no name.
    void theNameKeyIsTheDisplayNameLowered()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse("{'contacts':["
                                         "{'id':'z','first_name':' Zoé','last_name':''},"
                                         "{'id':'b','first_name':'  ','last_name':' ','company':'Bâti'},"
                                         "{'id':'a','first_name':'ANNE','last_name':'Roux '},"
                                         "{'id':'m','first_name':'\\t','last_name':'Martin'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        // The keys come out as "anne roux" (a), "bâti" (b), "martin" (m) and "zoé" (z). b's names
        // are only blanks, so its company is used, and m's first name is a tab that the trimming
        // removes together with the joining blank.
        QCOMPARE(ids(p->filtered()), (QStringList{"a", "b", "m", "z"}));
        p->setSearch(QStringLiteral("anne roux"));
        QCOMPARE(ids(p->filtered()), QStringList{"a"});
        p->setSearch(QStringLiteral("zoé"));
        QCOMPARE(ids(p->filtered()), QStringList{"z"});
    }

    void writesSendTheirParamsThenReload()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        CrmRecords records;
        records.install(f.peer);
        auto p = loaded(f);
        QVERIFY(p);

        int lists = f.peer.countOf("crm.list");
        QVERIFY(TaskWait::result(p->createContact({.firstName = "Lucie",
                                                   .lastName = "Perrin",
                                                   .company = "",
                                                   .email = "lucie@perrin.fr",
                                                   .phone = "06 00",
                                                   .status = "client",
                                                   .typeRelation = "perso",
                                                   .categorie = "perso",
                                                   .tags = {"terrasse"},
                                                   .notes = "n",
                                                   .extra = parse("{'siret':''}"),
                                                   .nextFollowupUnix = 1767225600})));
        QCOMPARE_JSON(lastParams(f.peer, "crm.create"),
                      parse("{'first_name':'Lucie','last_name':'Perrin','company':'',"
                            "'email':'lucie@perrin.fr','phone':'06 00','status':'client',"
                            "'type_relation':'perso','categorie':'perso','tags':['terrasse'],"
                            "'notes':'n','extra':{'siret':''},'next_followup_unix':1767225600}"));
        // Checked straight after the write's result, so the reload belongs to the write: when it
        // reports true, the new list has been asked for and, as the next line shows, applied.
        QCOMPARE(f.peer.countOf("crm.list"), lists + 1);
        QCOMPARE(p->contacts().size(), 10);
        QVERIFY(TaskWait::result(p->createContact({.company = "Sans date"})));
        // A contact without a follow-up leaves the key out of the request altogether. This second
        // creation also brings the list to eleven.
        QVERIFY(!lastParams(f.peer, "crm.create").contains("next_followup_unix"));

        // Only the fields given; clearing wins over a date given with it.
        QVERIFY(TaskWait::result(p->updateContact(
            "ct_10", {.status = "partenaire", .notes = "", .nextFollowupUnix = 5,
                      .clearFollowup = true})));
        // An empty text and a field not given are different things: notes is sent as '' and erases
        // the text, while the names, absent from the call, are not sent and so stay as they were.
        // Clearing sends an explicit null, and the date 5 given beside it is dropped.
        QCOMPARE_JSON(lastParams(f.peer, "crm.update"),
                      parse("{'id':'ct_10','status':'partenaire','notes':'',"
                            "'next_followup_unix':null}"));
        QVERIFY(TaskWait::result(p->updateContact("ct_10", {.tags = QStringList{"a", "b"}})));
        QCOMPARE_JSON(lastParams(f.peer, "crm.update"), parse("{'id':'ct_10','tags':['a','b']}"));
        const CrmContact lucie = TaskWait::result(p->getContact("ct_10")).value();
        QCOMPARE(lucie.status(), QStringLiteral("partenaire"));
        // Reads the contact back through the peer, which shows that the null was stored as "no
        // date" and not merely sent.
        QVERIFY(!lucie.nextFollowupUnix());

        lists = f.peer.countOf("crm.list");
        QVERIFY(TaskWait::result(p->addInteraction("ct_10", "Appel de suivi", "appel")));
        QCOMPARE_JSON(lastParams(f.peer, "crm.add_interaction"),
                      parse("{'contact_id':'ct_10','kind':'appel','content':'Appel de suivi'}"));
        QCOMPARE(f.peer.countOf("crm.list"), lists + 1);
        const CrmContact withCall = TaskWait::result(p->getContact("ct_10")).value();
        // One exchange also moves the last contact to today, without the provider sending a date:
        // the params above hold only the contact, the kind and the content.
        QCOMPARE(withCall.interactionCount(), 1);
        QCOMPARE(withCall.interactions().first().kindLabel(), QStringLiteral("📞 Appel"));
        QCOMPARE(withCall.lastContactLabel(), QStringLiteral("Aujourd'hui"));

        QVERIFY(TaskWait::result(p->deleteContact("ct_10")));
        QCOMPARE_JSON(lastParams(f.peer, "crm.delete"), parse("{'id':'ct_10'}"));
        // Nine at the start, two created, one deleted: 9 + 2 - 1 = 10, read from the list that the
        // deletion reloaded.
        QCOMPARE(p->contacts().size(), 10);
    }

    void failedWritesReportFalseAndDoNotReload_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("step");
        QTest::newRow("create") << "crm.create" << "create";
        QTest::newRow("update") << "crm.update" << "update";
        QTest::newRow("delete") << "crm.delete" << "delete";
        QTest::newRow("interaction") << "crm.add_interaction" << "add_interaction";
    }

    void failedWritesReportFalseAndDoNotReload()
    {
        QFETCH(QString, method);
        QFETCH(QString, step);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        // Picks the write of the row so that the same call can be made twice, online and offline.
        // The return type is deduced, so the four methods must go on returning the same type for
        // this to compile.
        const auto write = [&] {
            if (step == u"create")
                return p->createContact({.firstName = "Anne"});
            if (step == u"update")
                return p->updateContact("c1", {.notes = "x"});
            if (step == u"delete")
                return p->deleteContact("c1");
            return p->addInteraction("c1", "Note", "note");
        };

        LogCapture log;
        const int lists = f.peer.countOf("crm.list");
        f.peer.replyError(method, QStringLiteral("Refusé par le daemon"));
        QVERIFY(!TaskWait::result(write()));
        QVERIFY(log.contains(
            QStringLiteral("[CrmProvider] Erreur %1 : Refusé par le daemon").arg(step)));
        // A refused write changes nothing on the other side, so the list is not asked for again
        // and the contacts stay as they were.
        QCOMPARE(f.peer.countOf("crm.list"), lists);
        QCOMPARE(ids(p->contacts()), QStringList{"c1"});

        // Offline: false at once, nothing sent.
        QVERIFY(goOffline(f));
        // The count is taken after the link is down, so that anything sent while disconnecting is
        // not blamed on the write.
        const int frames = f.peer.frames().size();
        QVERIFY(!TaskWait::result(write()));
        QCOMPARE(f.peer.frames().size(), frames);
    }

    void rawCreationSendsTheMapAndLetsFailuresThrough()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        const int lists = f.peer.countOf("crm.list");
        const Json raw = parse("{'last_name':'Imbert','source':'vcard','tags':[]}");
        // An empty failure text means that the task ended normally. Unlike createContact(), this
        // call passes the map on as it stands, including a field such as source, and reports a
        // refusal by an exception in place of false.
        QCOMPARE(TaskWait::failureText(p->createContactRaw(raw)), QString());
        QCOMPARE_JSON(lastParams(f.peer, "crm.create"), raw);
        f.peer.replyError("crm.create", QStringLiteral("Doublon"));
        QCOMPARE(TaskWait::failureText(p->createContactRaw(raw)), QStringLiteral("Exception: Doublon"));
        // The count dates from before the first, successful creation, so even success does not
        // reload here. A caller that adds contacts this way has to refresh by itself to see them.
        QCOMPARE(f.peer.countOf("crm.list"), lists);
        QVERIFY(goOffline(f));
        QCOMPARE(TaskWait::failureText(p->createContactRaw(raw)),
                 QStringLiteral("Exception: Daemon non connecté"));
    }

    void qmlFieldMapsAreReadStrictly()
    {
        QString why;
        // The map goes through JSON first, as values coming from QML do. The number 1 among the
        // tags becomes the text "1", and a date held as a double is accepted because it has no
        // fractional part.
        const auto c = CrmProvider::changesOfMap(
            JsonVariant::fromVariant(QVariantMap{{"status", "client"},
                                                 {"tags", QVariantList{1, "vip"}},
                                                 {"next_followup_unix", 1767225600.0}}),
            &why);
        QVERIFY(c);
        QCOMPARE(c->status.value_or(""), QStringLiteral("client"));
        QCOMPARE(c->tags.value_or(QStringList()), (QStringList{"1", "vip"}));
        QCOMPARE(c->nextFollowupUnix.value_or(0), 1767225600);
        // A key that is missing from the map leaves its field unset, which is what keeps an update
        // from touching it.
        QVERIFY(!c->firstName);
        // A null date is not a bad value: it is the way to ask for the follow-up to be cleared.
        QVERIFY(CrmProvider::changesOfMap(parse("{'next_followup_unix':null}"))->clearFollowup);
        // One value of the wrong type refuses the whole map, so no partial set of changes comes
        // out of it.
        for (const char* bad : {"{'email':3}", "{'tags':'vip'}", "{'extra':[]}",
                                "{'next_followup_unix':1.5}", "{'next_followup_unix':'demain'}"})
            QVERIFY2(!CrmProvider::changesOfMap(parse(bad), &why), bad);
    }

    void theReminderIsADailyTaskKeptPerAccount()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        TaskStore tasks;
        tasks.install(f.peer);
        CrmRecords records; // a list that is not empty: the link's notices load nothing
        records.install(f.peer);
        auto p = loaded(f);
        QVERIFY(p);
        // 08:30 is the time given when the account has stored none; it does not mean that a
        // reminder exists, as the next line shows.
        QTRY_COMPARE(p->reminderTime(), QStringLiteral("08:30"));
        QVERIFY(!p->hasReminder());

        QSignalSpy changes(p.get(), &CrmProvider::changed);
        QVERIFY(TaskWait::result(p->enableReminder("07:05")));
        // The id and the time are two preferences but give a single notification, so a listener is
        // told once about the finished change.
        QCOMPARE(changes.count(), 1);
        const Json created = lastParams(f.peer, "scheduler.create");
        QCOMPARE_JSON(created, Json({{"name", "Rappels CRM"},
                                     {"schedule", "daily@07:05"},
                                     {"prompt", toStd(CrmProvider::kReminderPrompt)}}));
        const QString first = p->reminderTaskId().value();
        QCOMPARE(pref("crm_reminder_task_id_uid-1"), first);
        QCOMPARE(pref("crm_reminder_time_uid-1"), QStringLiteral("07:05"));
        // The keys carry the account's uid as a suffix. The bare key must stay absent, or accounts
        // on one machine would share a reminder.
        QCOMPARE(pref("crm_reminder_task_id"), QStringLiteral("<absent>"));

        // A change of time: the new task first, then the old one deleted.
        const int from = f.peer.frames().size();
        QVERIFY(TaskWait::result(p->enableReminder("18:00")));
        const QStringList methods = f.peer.methods().mid(from);
        // Creating before deleting means that a refused creation still leaves the old reminder
        // running. Only the first two scheduler calls are compared, whatever other scheduler calls
        // come after them.
        QCOMPARE(methods.filter("scheduler.").mid(0, 2),
                 (QStringList{"scheduler.create", "scheduler.delete"}));
        QCOMPARE_JSON(lastParams(f.peer, "scheduler.delete"), Json({{"id", toStd(first)}}));
        const QString second = p->reminderTaskId().value();
        QVERIFY(second != first);
        QCOMPARE(p->reminderTime(), QStringLiteral("18:00"));

        // Another account on the same machine finds its own (none), and
        // the first finds its reminder again.
        f.identity.signIn(QStringLiteral("uid-2"));
        QTRY_VERIFY(!p->hasReminder());
        QCOMPARE(p->reminderTime(), QStringLiteral("08:30"));
        // The reminder state changes as soon as the account does, which may be before the link is
        // back. enableReminder() gives false while offline, so the test waits until the link is up
        // and identified as uid-2.
        QTRY_VERIFY(f.daemon->isConnected() && f.daemon->identifiedUid() == "uid-2");
        QVERIFY(TaskWait::result(p->enableReminder("06:45")));
        QCOMPARE(pref("crm_reminder_time_uid-2"), QStringLiteral("06:45"));
        // Writing the reminder of uid-2 has left the id kept for uid-1 alone, which is why the
        // first account can find it again below.
        QCOMPARE(pref("crm_reminder_task_id_uid-1"), second);
        f.identity.signIn(QStringLiteral("uid-1"));
        QTRY_COMPARE(p->reminderTaskId().value_or(""), second);
        QCOMPARE(p->reminderTime(), QStringLiteral("18:00"));

        // A sign-out keeps it.
        f.identity.signIn(QString());
        // Read at once after the sign-out: the holder still shows the last account's reminder,
        // unlike the contacts, which are emptied at that moment.
        QCOMPARE(p->reminderTaskId().value_or(""), second);

        // Switching off deletes the task, then forgets it.
        f.identity.signIn(QStringLiteral("uid-1"));
        QTRY_VERIFY(f.daemon->isConnected() && f.daemon->identifiedUid() == "uid-1");
        QVERIFY(TaskWait::result(p->disableReminder()));
        QVERIFY(!p->hasReminder());
        QCOMPARE_JSON(lastParams(f.peer, "scheduler.delete"), Json({{"id", toStd(second)}}));
        // The stored id goes away only after the deletion has been accepted; the failed switch-off
        // rows of the next test show it being kept.
        QCOMPARE(pref("crm_reminder_task_id_uid-1"), QStringLiteral("<absent>"));
        QVERIFY(TaskWait::result(p->disableReminder())); // nothing left to do
    }

    void aFailedReminderStepKeepsWhatWorks_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("keptId");
        QTest::addColumn<QString>("keptTime");
        QTest::addColumn<QString>("log");
        QTest::newRow("creation refused") << "create-error" << false << "t-old" << "07:05"
                                          << "Erreur enableReminder : Planification refusée";
        QTest::newRow("creation without an id") << "create-no-id" << false << "t-old" << "07:05"
                                                << "Erreur enableReminder : réponse sans id";
        // The id has to be text. The expected log line stops at the colon, so the rest of the
        // message is left open.
        QTest::newRow("creation with a number id") << "create-number-id" << false << "t-old"
                                                   << "07:05" << "Erreur enableReminder : ";
        // The new task exists by then, so the call counts as a success and the new id and time are
        // stored. The old task that could not be deleted is only named in the log.
        QTest::newRow("old task not deleted: the new one stands")
            << "old-delete-error" << true << "t-new" << "09:00"
            << "Erreur suppression de l'ancien rappel t-old : Base verrouillée";
        QTest::newRow("switch-off refused") << "off-error" << false << "t-old" << "07:05"
                                            << "Erreur disableReminder : Base verrouillée";
        // If the task is already gone, there is nothing to keep and the switch-off succeeds. The
        // id is forgotten but the time stays at 07:05.
        QTest::newRow("switch-off, the daemon no longer knows it")
            << "off-unknown" << true << "" << "07:05" << "";
        QTest::newRow("switch-off offline") << "off-offline" << false << "t-old" << "07:05"
                                            << "Erreur disableReminder : Daemon non connecté";
        // The time is checked before anything is sent, so "7h" costs no request and leaves the old
        // reminder in place.
        QTest::newRow("a time that is not HH:MM") << "bad-time" << false << "t-old" << "07:05"
                                                  << "Erreur enableReminder : heure invalide 7h";
    }

    void aFailedReminderStepKeepsWhatWorks()
    {
        QFETCH(QString, step);
        QFETCH(bool, result);
        QFETCH(QString, keptId);
        QFETCH(QString, keptTime);
        QFETCH(QString, log);
        HolderFixture f;
        QVERIFY(f.ready);
        // Stored before the provider exists, since it reads the preferences of the account soon
        // after its creation. The QTRY below waits for that reading.
        Preferences::instance().setString("crm_reminder_task_id_uid-1", "t-old");
        Preferences::instance().setString("crm_reminder_time_uid-1", "07:05");
        auto p = loaded(f);
        QVERIFY(p);
        QTRY_VERIFY(p->hasReminder());

        if (step == u"create-error")
            f.peer.replyError("scheduler.create", QStringLiteral("Planification refusée"));
        else if (step == u"create-no-id")
            f.peer.replyOk("scheduler.create", parse("{'id':null}"));
        else if (step == u"create-number-id")
            f.peer.replyOk("scheduler.create", parse("{'id':12}"));
        else
            f.peer.replyOk("scheduler.create", parse("{'id':'t-new'}"));
        // In these two rows the task list still holds t-old, so the refused deletion is a real
        // failure. The next branch lists only t-9, which shows that t-old no longer exists.
        if (step == u"old-delete-error" || step == u"off-error") {
            f.peer.replyError("scheduler.delete", QStringLiteral("Base verrouillée"));
            f.peer.replyOk("scheduler.list", parse("{'tasks':[{'id':'t-old'}]}"));
        } else if (step == u"off-unknown") {
            f.peer.replyError("scheduler.delete", QStringLiteral("Tâche introuvable"));
            f.peer.replyOk("scheduler.list", parse("{'tasks':[{'id':'t-9'}]}"));
        }

        LogCapture lines;
        const int frames = f.peer.frames().size();
        bool outcome = false;
        // The steps beginning with "off" switch the reminder off. "old-delete-error" does not
        // match that prefix and goes through enableReminder() like the creation rows.
        if (step.startsWith(u"off")) {
            if (step == u"off-offline")
                QVERIFY(goOffline(f));
            outcome = TaskWait::result(p->disableReminder());
        } else {
            outcome = TaskWait::result(p->enableReminder(step == u"bad-time" ? "7h" : "09:00"));
        }
        QCOMPARE(outcome, result);
        QCOMPARE(p->reminderTaskId().value_or(""), keptId);
        QCOMPARE(p->reminderTime(), keptTime);
        // An empty expected id stands for a removed preference, not for one stored as an empty
        // text.
        QCOMPARE(pref("crm_reminder_task_id_uid-1"), keptId.isEmpty() ? "<absent>" : keptId);
        if (!log.isEmpty())
            QVERIFY2(lines.contains("[CrmProvider] " + log), qPrintable(lines.lines().join('\n')));
        // When the creation failed, the old task must not have been touched: no deletion at all
        // since the count was taken.
        if (step.startsWith(u"create"))
            QCOMPARE(f.peer.methods().mid(frames).filter("scheduler.delete").size(), 0);
        // Both cases are settled before the link is used, so no scheduler call may have gone out,
        // not even a list.
        if (step == u"bad-time" || step == u"off-offline")
            QCOMPARE(f.peer.methods().mid(frames).filter("scheduler.").size(), 0);
    }

    void reminderPreferencesAreReadAfterCreationAndChecked()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        Preferences::instance().setString("crm_reminder_task_id_uid-1", "t7");
        Preferences::instance().setString("crm_reminder_time_uid-1", "07:05");
        // Built directly and not through loaded(), whose wait runs the event loop and would let
        // the preferences be read before the next two checks.
        CrmProvider p(*f.daemon);
        QCOMPARE(p.reminderTime(), QStringLiteral("08:30"));
        QVERIFY(!p.hasReminder());
        // The values arrive once the event loop runs, so a caller that asks right after
        // construction gets the defaults and has to listen for the change.
        QTRY_VERIFY(p.hasReminder());
        QCOMPARE(p.reminderTaskId().value_or(QString()), QStringLiteral("t7"));
        QCOMPARE(p.reminderTime(), QStringLiteral("07:05"));

        // A stored time that is no time of day falls back to 08:30.
        Preferences::instance().setString("crm_reminder_time_uid-2", "25:99");
        LogCapture log;
        f.identity.signIn(QStringLiteral("uid-2"));
        // The time was 07:05 for uid-1, so this wait ends only when the change of account has been
        // handled. "25:99" has the shape of a time, but its hour and minute are out of range.
        QTRY_COMPARE(p.reminderTime(), QStringLiteral("08:30"));
        QVERIFY(!p.hasReminder());
        QVERIFY(log.contains(QStringLiteral("Heure de rappel illisible ignorée : 25:99")));
    }

    void theDevelopmentDaemonRefusesWhatItCannotStore_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("error");
        QTest::newRow("create without a name") << "crm.create" << QByteArray("{'email':'a@b.fr'}")
                                               << "Un nom ou une entreprise est requis";
        QTest::newRow("create with tags as text")
            << "crm.create" << QByteArray("{'company':'X','tags':'vip'}")
            << "Champ \"tags\" invalide";
        QTest::newRow("update with a fractional date")
            << "crm.update" << QByteArray("{'id':'ct_1','next_followup_unix':1.5}")
            << "Champ \"next_followup_unix\" invalide";
        QTest::newRow("update of an unknown contact")
            << "crm.update" << QByteArray("{'id':'ct_99','notes':''}") << "Contact introuvable";
        QTest::newRow("delete without an id") << "crm.delete" << QByteArray("{}")
                                              << "Paramètre \"id\" manquant";
        QTest::newRow("an empty exchange")
            << "crm.add_interaction" << QByteArray("{'contact_id':'ct_1','content':''}")
            << "Échange invalide";
    }

    void theDevelopmentDaemonRefusesWhatItCannotStore()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, params);
        QFETCH(QString, error);
        CrmRecords records;
        // A copy of the contacts as they were, compared at the end to show that a refused call
        // leaves no partial change, for example from the update of ct_1, a contact that does
        // exist.
        const std::vector<Json> before = records.contacts();
        // The records are called directly, with neither link nor provider, so this pins the error
        // texts of the test double itself.
        QCOMPARE(records.handle(method, parse(params.constData())).error.value_or(""), error);
        QVERIFY(records.contacts() == before);
    }

    void getContactGivesNothingOnEveryFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("logged");
        // An empty answer is the normal way to say that there is no such contact, so nothing is
        // logged; the other rows are failures and leave a line.
        QTest::newRow("no result") << "ok-null" << QByteArray() << false;
        QTest::newRow("a contact of the wrong shape") << "ok" << QByteArray("{'id':[]}") << true;
        QTest::newRow("daemon error") << "error" << QByteArray() << true;
        QTest::newRow("time-out") << "never" << QByteArray() << true;
    }

    void getContactGivesNothingOnEveryFailure()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        QFETCH(bool, logged);
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        // Filled in the time-out branch alone, and kept in scope until the read has ended.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"ok-null")
            f.peer.replyOk("crm.get", Json());
        else if (kind == u"ok")
            f.peer.replyOk("crm.get", parse(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("crm.get", QStringLiteral("Contact introuvable"));
        else {
            f.peer.replyNever("crm.get");
            shortWaits.emplace();
        }
        LogCapture log;
        QSignalSpy changes(p.get(), &CrmProvider::changed);
        QVERIFY(!TaskWait::result(p->getContact(QStringLiteral("c9"))));
        QCOMPARE(log.contains(QStringLiteral("[CrmProvider] Erreur get : ")), logged);
        // Reading one contact does not touch the list, so no listener is notified, whether the
        // read failed or not.
        QCOMPARE(changes.count(), 0);
    }

    void offlineReadsSendNothing()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        QVERIFY(goOffline(f));
        const int frames = f.peer.frames().size();
        // Offline, the refresh still ends and does not wait for the link to come back; the
        // unchanged frame count covers the three calls together.
        TaskWait::result(p->refresh());
        QVERIFY(!TaskWait::result(p->getContact(QStringLiteral("c1"))));
        QVERIFY(!TaskWait::result(p->enableReminder("07:00")));
        QCOMPARE(f.peer.frames().size(), frames);
    }
};

// The include that follows is needed because the Q_OBJECT class is declared in a .cpp file: the
// code moc generates for it must be compiled here, where the class is visible.
QUORVAL_TEST_MAIN(TestCrmProvider)
#include "test_crm_provider.moc"
