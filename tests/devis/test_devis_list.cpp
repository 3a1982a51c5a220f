/*
 * Checks the document list without any QML, on a frozen clock. The list model is fed either by
 * hand, to test search and card actions alone, or by the provider, to test that it follows a
 * refresh. The screen state sits on the same provider: its actions become requests to the test
 * peer, and their outcome comes back as message or remindersDone signals. A reply has to be
 * scripted before the action that asks for it, and tests wait on a signal or on the provider
 * before they compare.
 */
#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "ui/screens/documents/devis_list_model.h"
#include "ui/screens/documents/devis_screen_state.h"
#include "support/readiness_waits.h"

#include <QSignalSpy>

// The document list's logic: a tab's documents through the search, the
// actions each card offers, and what the list's actions and the reminders
// send and say, against the test peer.
namespace {

// Seconds since the epoch, served as the current time by initTestCase(), so that lateness does not
// depend on the day of the run.
constexpr qint64 kNow = 1767225600;
constexpr qint64 kDay = 86400;

// Lets the tests write JSON with single quotes. Each one becomes a double quote, so a value must
// not contain an apostrophe.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

DevisDocument doc(const char* json)
{
    return DevisDocument::fromJson(parse(json));
}

// Keeps the row order, so comparing with it checks the order as well as the selection.
QStringList shownIds(const DevisListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.documentAt(row).id();
    return out;
}

// The provider and the screen state on one connection. The state refers to the provider and is
// declared after it, so it is destroyed first.
struct ListFixture : HolderFixture {
    std::unique_ptr<DevisProvider> devis;
    std::unique_ptr<DevisScreenState> state;

    explicit ListFixture(const char* documents = "[]")
    {
        // Scripted before the provider exists, because the provider asks for the list without
        // being told to.
        peer.replyOk("devis.list", Json{{"documents", parse(documents)}});
        devis = std::make_unique<DevisProvider>(*daemon);
        state = std::make_unique<DevisScreenState>(*devis, *daemon);
        // Both conditions are needed: the count rises before the reply is read, and the provider
        // may not be loading yet before the request goes out. When the link itself failed, the
        // short circuit skips the wait. Tests check ready first.
        ready = ready && QTest::qWaitFor([&] {
                    return peer.countOf("devis.list") == 1 && !devis->isLoading();
                });
    }
};

} // namespace

class TestDevisList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every test shares this clock; cleanupTestCase() takes it away again.
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }

    void searchFiltersEveryTabAndKeepsTheCounts_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("quotes");
        QTest::addColumn<QStringList>("invoices");
        QTest::newRow("empty") << "" << QStringList{"d1", "d2"} << QStringList{"f1"};
        QTest::newRow("client name in capitals")
            << "BERNARD" << QStringList{"d1"} << QStringList{"f1"};
        // Only d2 has an address, so the invoice tab is empty for this query.
        QTest::newRow("e-mail") << "@moreau" << QStringList{"d2"} << QStringList{};
        // Matching "Électricité" needs case folding that also covers accented letters, not just
        // ASCII.
        QTest::newRow("object, accented capital")
            << "ÉLECTRICITÉ" << QStringList{"d2"} << QStringList{};
        // Finds F-2026-001 but neither quote, whose numbers begin with D-2026.
        QTest::newRow("number") << "f-2026" << QStringList{} << QStringList{"f1"};
        // The blank counts as part of the query: "Claire Bernard" has none before "Claire", so
        // nothing matches, whereas a trimmed query would find d1.
        QTest::newRow("not trimmed") << " claire" << QStringList{} << QStringList{};
        QTest::newRow("nothing") << "zzz" << QStringList{} << QStringList{};
    }

    void searchFiltersEveryTabAndKeepsTheCounts()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, quotes);
        QFETCH(QStringList, invoices);
        // A document without type_doc counts as a quote. The credit note belongs to neither tab,
        // so it must appear in no result and no count.
        const QList<DevisDocument> all{
            doc("{'id':'d1','numero':'D-2026-001','client_nom':'Claire Bernard'}"),
            doc("{'id':'f1','numero':'F-2026-001','type_doc':'facture','client_nom':'C. Bernard'}"),
            doc("{'id':'d2','numero':'D-2026-002','client_email':'p@moreau.fr','objet':'"
                "Électricité'}"),
            doc("{'id':'a1','numero':'A-2026-001','type_doc':'avoir'}")};
        // Without a provider, the model holds just what setDocuments() gives it.
        DevisListModel devis(nullptr, nullptr);
        DevisListModel factures(nullptr, nullptr);
        factures.setTypeDoc(QStringLiteral("facture"));
        for (DevisListModel* m : {&devis, &factures}) {
            m->setDocuments(all);
            m->setQuery(query);
        }
        QCOMPARE(shownIds(devis), quotes);
        QCOMPARE(shownIds(factures), invoices);
        // The totals ignore the search: they stay at 2 and 1 even in the rows where nothing is
        // shown.
        QCOMPARE(devis.totalCount(), 2);
        QCOMPARE(factures.totalCount(), 1);
    }

    void aNewQueryMovesOnlyTheRowsThatChange()
    {
        QList<DevisDocument> all;
        // Multiples of three are "Durand", 14 of the 40, and the other 26 are "Dupont".
        for (int i = 0; i < 40; ++i)
            all << DevisDocument::fromJson(Json{{"id", std::to_string(i)},
                                                {"client_nom", i % 3 ? "Dupont" : "Durand"},
                                                {"objet", "lot " + std::to_string(i)}});
        DevisListModel model(nullptr, nullptr);
        model.setDocuments(all);
        // A model reset makes a view rebuild all its rows. The spies show that the query changes
        // go through row removals instead.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // The order mixes narrowing, widening and disjoint results. From "dup" to "durand" no row
        // is kept, "lot 1" leaves 11 rows (1 and 10 to 19), the empty query brings back 40 and
        // "zz" leaves none.
        for (const char* q : {"du", "dup", "durand", "lot 1", "", "zz", "lot 3", "d"}) {
            model.setQuery(QString::fromLatin1(q));
            QStringList expected;
            for (const DevisDocument& d : all) {
                // A plain search worked out apart from the model. The line break keeps a query
                // from matching across the end of the name and the start of the object, and these
                // documents have no number or address to search.
                if ((d.clientNom() + QLatin1Char('\n') + d.objet())
                        .toLower()
                        .contains(QLatin1String(q)))
                    expected << d.id();
            }
            QCOMPARE(shownIds(model), expected);
        }
        QCOMPARE(resets.count(), 0);
        QVERIFY(removed.count() > 0);
    }

    // The card reads its menu from the model, which knows every type's
    // documents: an invoice made from a quote takes its conversion away.
    void eachCardOffersItsActions_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("madeAnInvoice"); // an invoice names it as its origin
        QTest::addColumn<bool>("convert");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("remove");
        QTest::newRow("quote") << QByteArray("{'status':'envoyé'}") << false << true << false
                               << true;
        QTest::newRow("invoiced quote: no second invoice")
            << QByteArray("{'status':'facturé'}") << false << false << false << true;
        QTest::newRow("quote with an invoice made from it, whatever its status")
            << QByteArray("{'status':'accepté'}") << true << false << false << true;
        // No status at all stands for a draft, which can still be deleted but has nothing to
        // cancel.
        QTest::newRow("draft invoice")
            << QByteArray("{'type_doc':'facture'}") << false << false << false << true;
        QTest::newRow("issued invoice") << QByteArray("{'type_doc':'facture','status':'envoyée'}")
                                        << false << false << true << false;
        // Once cancelled, an invoice offers none of the three actions: it stays in the list as it
        // is.
        QTest::newRow("cancelled invoice")
            << QByteArray("{'type_doc':'facture','status':'annulée'}") << false << false << false
            << false;
        QTest::newRow("issued credit note") << QByteArray("{'type_doc':'avoir','status':'envoyé'}")
                                            << false << false << true << false;
    }

    void eachCardOffersItsActions()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, madeAnInvoice);
        QFETCH(bool, convert);
        QFETCH(bool, cancel);
        QFETCH(bool, remove);
        Json card = parse(document.constData());
        // The fixed id is what the invoice added below names in devis_origine_id.
        card["id"] = "d1";
        QList<DevisDocument> all{DevisDocument::fromJson(card)};
        if (madeAnInvoice)
            all.append(doc("{'id':'f1','type_doc':'facture','status':'envoyée',"
                           "'devis_origine_id':'d1'}"));
        DevisListModel model(nullptr, nullptr);
        // The tab must be the card's own type, or row 0 would not exist. The added invoice then
        // stays out of the quote tab, yet the model still takes it into account for the
        // conversion.
        model.setTypeDoc(all.first().typeDoc());
        model.setDocuments(all);
        QCOMPARE(shownIds(model), QStringList{"d1"});
        const QModelIndex row = model.index(0);
        QCOMPARE(model.data(row, DevisListModel::CanConvertRole).toBool(), convert);
        QCOMPARE(model.data(row, DevisListModel::CanCancelRole).toBool(), cancel);
        QCOMPARE(model.data(row, DevisListModel::CanDeleteRole).toBool(), remove);
    }

    void theModelFollowsTheHolder()
    {
        // A due time of 1 lies far before the frozen clock, which makes the issued invoice
        // overdue.
        ListFixture f(
            "[{'id':'d1'},{'id':'f1','type_doc':'facture','status':'envoyée','echeance_unix':1}]");
        QVERIFY(f.ready);
        // No setDocuments() here: the model takes the documents already loaded from the provider.
        DevisListModel factures(f.devis.get(), nullptr);
        factures.setTypeDoc(QStringLiteral("facture"));
        QCOMPARE(shownIds(factures), QStringList{"f1"});
        const QModelIndex row = factures.index(0);
        QVERIFY(factures.data(row, DevisListModel::OverdueRole).toBool());
        QVERIFY(factures.data(row, DevisListModel::CanCancelRole).toBool());
        QVERIFY(!factures.data(row, DevisListModel::CanDeleteRole).toBool());

        // Replaces the scripted list before the refresh. One invoice gives way to two others, so
        // the count has to be announced as well.
        f.peer.replyOk("devis.list", parse("{'documents':[{'id':'f2','type_doc':'facture'},"
                                           "{'id':'f3','type_doc':'facture'}]}"));
        QSignalSpy counts(&factures, &DevisListModel::countChanged);
        TaskWait::result(f.devis->refresh());
        QCOMPARE(shownIds(factures), (QStringList{"f2", "f3"}));
        QVERIFY(counts.count() > 0);
    }

    void duplicateAndConvertSayWhatTheyMade()
    {
        ListFixture f("[{'id':'d1','numero':'D-1'}]");
        QVERIFY(f.ready);
        QSignalSpy messages(f.state.get(), &DevisScreenState::message);
        f.peer.replyOk("devis.duplicate", parse("{'id':'d2','numero':'D-2026-007'}"));
        f.state->duplicate(QStringLiteral("d1"));
        // The action returns before the reply arrives, so the message comes during this wait. A
        // signal emitted before wait() began would not end it.
        QVERIFY(messages.wait());
        // The text quotes the number from the reply, not the id that was asked for.
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Copie créée : D-2026-007"));

        f.peer.replyOk("devis.to_facture", parse("{'id':'f9','numero':'F-2026-012'}"));
        // The second argument is the payment term, sent as echeance_jours.
        f.state->convert(QStringLiteral("d1"), 45);
        QVERIFY(messages.wait());
        QCOMPARE(messages.last().at(0).toString(), QStringLiteral("Facture F-2026-012 créée"));
        QCOMPARE_JSON(f.peer.frameOf("devis.to_facture")->at("params"),
                      parse("{'id':'d1','echeance_jours':45}"));

        // A failure shows nothing here (the holder keeps its text).
        f.peer.replyError("devis.duplicate", QStringLiteral("Refusé"));
        const int before = messages.count();
        f.state->duplicate(QStringLiteral("d1"));
        // The holder's error proves that the reply was handled; comparing the count earlier would
        // pass without testing anything.
        QVERIFY(QTest::qWaitFor([&] { return f.devis->error().has_value(); }));
        QCOMPARE(messages.count(), before);
    }

    void cancelMarksTheInvoiceCancelledAndDeleteRemovesIt()
    {
        ListFixture f("[{'id':'f1','type_doc':'facture','status':'envoyée'},{'id':'d1'}]");
        QVERIFY(f.ready);
        // The daemon answers an update with the stored document.
        f.peer.replyOk("devis.update", parse("{'id':'f1','type_doc':'facture','status':'annulée'}"));
        // Cancelling is an update of the status, not a deletion, so the invoice remains in the
        // list.
        f.state->cancel(QStringLiteral("f1"));
        QCOMPARE_JSON(f.peer.waitForMethod("devis.update").at("params"),
                      parse("{'id':'f1','status':'annulée'}"));
        // The list read again after the update has landed (the peer's list
        // still holds d1: read after the deletion, it would bring it back).
        QVERIFY(QTest::qWaitFor(
            [&] { return f.peer.countOf("devis.list") == 2 && !f.devis->isLoading(); }));
        f.state->remove(QStringLiteral("d1"));
        QCOMPARE_JSON(f.peer.waitForMethod("devis.delete").at("params"), parse("{'id':'d1'}"));
        // Of the two documents only the cancelled invoice is left.
        QVERIFY(QTest::qWaitFor([&] { return f.devis->documents().size() == 1; }));
    }

    void theReminderRowsCountWholeDaysLate()
    {
        // Due 3 days and 20 hours ago: the remainder is dropped, so the line says 3 days and not
        // 4. The single line has no quantity and no tax, so its unit price of 1234.5 is the total.
        const DevisDocument invoice = DevisDocument::fromJson(
            Json{{"type_doc", "facture"},
                 {"status", "envoyée"},
                 {"client_email", "c@hotel.fr"},
                 {"echeance_unix", kNow - 3 * kDay - 20 * 3600},
                 {"lignes", parse("[{'prix_unitaire_ht':1234.5,'taux_tva':0}]")}});
        QCOMPARE(DevisScreenState::reminderSubtitle(invoice, kNow),
                 QStringLiteral("1\u202F234,50\u00A0€  •  c@hotel.fr  •  3 j de retard"));
    }

    void remindersShowTheDraftsAndErrors()
    {
        ListFixture f(
            "[{'id':'f1','numero':'F-1','type_doc':'facture','status':'envoyée',"
            "'client_nom':'Hôtel du Parc','client_email':'d@parc.fr','echeance_unix':1}]");
        QVERIFY(f.ready);
        const QVariantList rows = f.state->reminderRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toMap().value("title").toString(),
                 QStringLiteral("F-1 · Hôtel du Parc"));

        // The second draft has no client name, a fractional number type for the days and a link
        // that is not https; the second error is an empty object. All of them must still give
        // readable rows.
        f.peer.replyOk(
            "devis.send_reminders",
            parse("{'drafts':[{'numero':'F-1','client_nom':'Hôtel du Parc','to':'d@parc.fr',"
                  "'jours_retard':12,'draft_link':'https://mail.google.com/mail/#drafts/a'},"
                  "{'numero':'F-2','to':'x@y.fr','jours_retard':3.0,"
                  "'draft_link':'javascript:alert(1)'}],"
                  "'errors':[{'numero':'F-3','to':'z@y.fr','error':'Boîte pleine'},{}]}"));
        QSignalSpy done(f.state.get(), &DevisScreenState::remindersDone);
        f.state->sendReminders();
        // Set before sendReminders() returns, so there is no gap in which a second run could start
        // from an idle screen.
        QVERIFY(f.state->busy());
        QVERIFY(done.wait());
        QVERIFY(f.state->busy()); // until the result dialog closes
        const QVariantMap result = done.first().first().toMap();
        // Both drafts count, including the one whose link is withheld.
        QCOMPARE(result.value("title").toString(), QStringLiteral("2 brouillon(s) créé(s)"));
        const QVariantList drafts = result.value("drafts").toList();
        QCOMPARE(drafts.at(0).toMap().value("subtitle").toString(),
                 QStringLiteral("d@parc.fr  •  12 j de retard"));
        QCOMPARE(drafts.at(0).toMap().value("link").toString(),
                 QStringLiteral("https://mail.google.com/mail/#drafts/a"));
        // A missing name leaves the separator with nothing after it.
        QCOMPARE(drafts.at(1).toMap().value("title").toString(), QStringLiteral("F-2 · "));
        QCOMPARE(drafts.at(1).toMap().value("subtitle").toString(),
                 QStringLiteral("x@y.fr  •  3 j de retard"));
        QCOMPARE(drafts.at(1).toMap().value("link").toString(),
                 QString()); // not https: not offered
        const QVariantList errors = result.value("errors").toList();
        QCOMPARE(errors.at(0).toMap().value("subtitle").toString(), QStringLiteral("Boîte pleine"));
        QCOMPARE(errors.at(1).toMap().value("title").toString(), QStringLiteral(" · "));
        // On success the busy state ends with this call, not with the reply.
        f.state->finishReminders();
        QVERIFY(!f.state->busy());
        // The request names no invoices.
        QCOMPARE_JSON(f.peer.frameOf("devis.send_reminders")->at("params"), Json::object());
    }

    void aFailedReminderRequestEndsTheBusyStateWithTheError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("daemon error") << "error"
                                      << "Erreur : Gmail non connecté";
        // The text keeps its 60s although the test shortens the wait.
        QTest::newRow("time-out") << "never"
                                  << "Erreur : Timeout sur devis.send_reminders après 60s";
        QTest::newRow("unreadable reply") << "bad"
                                          << "Erreur : Réponse illisible du daemon";
    }

    void aFailedReminderRequestEndsTheBusyStateWithTheError()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        ListFixture f;
        QVERIFY(f.ready);
        // Created after the fixture is ready and only for the time-out row, so the first loading
        // keeps its normal waits.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == u"error") {
            f.peer.replyError("devis.send_reminders", QStringLiteral("Gmail non connecté"));
        } else if (kind == u"never") {
            f.peer.replyNever("devis.send_reminders");
            shortWaits.emplace();
        } else {
            // The reply has a good status, but a draft is a number where an object is expected. It
            // must end as an error, not as an empty result.
            f.peer.replyOk("devis.send_reminders", parse("{'drafts':[3]}"));
        }
        QSignalSpy messages(f.state.get(), &DevisScreenState::message);
        f.state->sendReminders();
        QVERIFY(messages.wait());
        QCOMPARE(messages.first().at(0).toString(), shown);
        // The second argument tells the receiver to show the message as an error.
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("error"));
        // No result dialog opens after a failure, so the busy state ends without
        // finishReminders().
        QVERIFY(!f.state->busy());
    }

    void onlyHttpsLinksOpen_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://mail.google.com/mail/u/0/#drafts" << true;
        QTest::newRow("http") << "http://mail.google.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The right scheme is not enough: the third slash leaves the host empty.
        QTest::newRow("no host") << "https:///x" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyHttpsLinksOpen()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        // Called on the class, so this check needs neither a peer nor a provider.
        QCOMPARE(DevisScreenState::isOpenable(url), openable);
    }
};

QUORVAL_TEST_MAIN(TestDevisList)
#include "test_devis_list.moc"
