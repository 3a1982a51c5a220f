/*
 * Runs a DevisProvider against DevisRecords, which answers the daemon's requests from its own
 * sample documents. Most tests build a fresh Stack, wait for the first load, then call the
 * provider and check both the returned value and the refreshed lists. Refusals come back as an
 * empty or false result with the message in error(). The bad-request table skips the provider and
 * calls the records directly. Time is fixed at kNow on both sides, so dates, numbers and lateness
 * are predictable.
 */
#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "devis_records.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"

#include <QSet>

// The development daemon's documents through the real holder: what the
// local stack shows, and the rules of numbering, locking and conversion.
namespace {

constexpr qint64 kNow = 1767225600; // 2026-01-01
constexpr qint64 kDay = 86400;

// Lets JSON be written with single quotes in C++ strings: {'id':'x'} becomes {"id":"x"}. Each
// apostrophe is replaced, so a value such as "l'objet" would break the text.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

const DevisDocument* byNumero(const DevisProvider& p, const QString& numero)
{
    for (const DevisDocument& d : p.documents()) {
        if (d.numero() == numero)
            return &d;
    }
    return nullptr;
}

// Null when nothing matches. Callers copy the document straight away, because later operations
// refresh the holder's list. The status is decoded as UTF-8 for its accents; the type is plain
// ASCII.
const DevisDocument* firstOf(const DevisProvider& p, const char* type, const char* status)
{
    for (const DevisDocument& d : p.documents()) {
        if (d.typeDoc() == QLatin1String(type) && d.status() == QString::fromUtf8(status))
            return &d;
    }
    return nullptr;
}

} // namespace

class TestDevisRecords : public QObject {
    Q_OBJECT

    struct Stack {
        // Declaration order matters: members are destroyed in reverse, so the provider goes before
        // the records and the fixture whose daemon it uses.
        HolderFixture f;
        DevisRecords records{[] { return kNow; }};
        std::unique_ptr<DevisProvider> p;
        // Returns a bool because QVERIFY leaves just the function it stands in; the calling test
        // has to be the one that stops.
        bool ready()
        {
            if (!f.ready)
                return false;
            // The records must be answering before the provider exists, so that its first load
            // finds them.
            records.install(f.peer);
            p = std::make_unique<DevisProvider>(*f.daemon);
            // Waits for both conditions: a filled list alone could still be followed by the end of
            // a running refresh.
            return QTest::qWaitFor([&] { return !p->documents().isEmpty() && !p->isLoading(); });
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        // The application clock gets the same instant as the records, so both sides agree on what
        // is late.
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    // Removes the fixed source so that it does not outlast this class.
    void cleanupTestCase() { Clock::setNowSource(nullptr); }

    // Also guards the other tests, which pick an accepted quote, a late invoice and a draft
    // invoice from these samples.
    void samplesCoverEveryTypeAndStatus()
    {
        Stack s;
        QVERIFY(s.ready());
        QVERIFY(s.p->documents().size() >= 12);
        QSet<QString> kinds;
        for (const DevisDocument& d : s.p->documents())
            kinds << d.typeDoc() + QLatin1Char('/') + d.status();
        // The first refresh ran the status refresh: overdue sent invoices
        // are now "en_retard", quotes past validity "expiré".
        for (const char* kind :
             {"devis/envoyé", "devis/accepté", "devis/brouillon", "devis/refusé", "devis/facturé",
              "devis/expiré", "facture/payée", "facture/envoyée", "facture/en_retard",
              "facture/brouillon", "facture/annulée", "avoir/envoyé", "avoir/brouillon"})
            QVERIFY2(kinds.contains(QString::fromUtf8(kind)), kind);
        QVERIFY(s.p->facturesEnRetardAvecEmail().size() >= 2);
        QVERIFY(s.p->caEnRetard() > 0);
        QVERIFY(s.p->caFacture() > 0);
        QCOMPARE(s.p->devisEnAttente(), 1);
        // Newest first, and every invoice made from a quote names a quote
        // marked "facturé".
        QSet<QString> invoicedQuotes;
        // The ids are gathered first because the loop below looks up each origin quote in this
        // set.
        for (const DevisDocument& d : s.p->devis()) {
            if (d.status() == QStringView(u"facturé"))
                invoicedQuotes << d.id();
        }
        int converted = 0;
        for (qsizetype i = 0; i < s.p->documents().size(); ++i) {
            const DevisDocument& d = s.p->documents()[i];
            // Equal dates are accepted; the first document has no predecessor to compare with.
            if (i > 0)
                QVERIFY(s.p->documents()[i - 1].dateUnix() >= d.dateUnix());
            if (d.devisOrigineId()) {
                QVERIFY(invoicedQuotes.contains(*d.devisOrigineId()));
                ++converted;
            }
        }
        // Without this count, the origin check would pass even if no document named a quote.
        QCOMPARE(converted, 2);
    }

    void numberingIsContinuousPerTypeAndYear()
    {
        Stack s;
        QVERIFY(s.ready());
        int quotes = 0;
        // Takes the highest number in use rather than the count of quotes, which a gap would make
        // too low. Section 2 of "D-2026-007" is "007", read as 7.
        for (const DevisDocument& d : s.p->devis())
            quotes = std::max(quotes, d.numero().section('-', 2).toInt());
        const auto created = TaskWait::result(
            s.p->createDocument(parse("{'type_doc':'devis','client_nom':'Léa "
                                      "Martin','objet':'Terrasse bois','lignes':[{'id':'l1',"
                                      "'designation':'Lames de terrasse "
                                      "pin','quantite':24.0,'unite':'m²','prix_unitaire_ht':45.0,"
                                      "'taux_tva':10.0,'remise_pct':0.0}],'echeance_unix':null}")));
        QVERIFY(created);
        // The sequence is padded to three digits: with a highest number of 7, the new quote is
        // D-2026-008.
        QCOMPARE(created->numero(),
                 QStringLiteral("D-2026-%1").arg(quotes + 1, 3, 10, QLatin1Char('0')));
        QCOMPARE(created->status(), QStringLiteral("brouillon"));
        QCOMPARE(created->dateUnix(), kNow);
        // 24 × 45 = 1080 before tax, and 10 % VAT brings it to 1188.
        QCOMPARE(created->totalTtc(), 24 * 45 * 1.1);
        QVERIFY(byNumero(*s.p, created->numero())); // the holder refreshed

        // The copy takes the next number and an id of its own but keeps the lines as they were.
        const auto copy = TaskWait::result(s.p->duplicateDocument(created->id()));
        QVERIFY(copy);
        QCOMPARE(copy->numero(),
                 QStringLiteral("D-2026-%1").arg(quotes + 2, 3, 10, QLatin1Char('0')));
        QVERIFY(copy->id() != created->id());
        QCOMPARE(copy->lignes(), created->lignes());

        // A number once given is never given again, even after a deletion.
        QVERIFY(TaskWait::result(s.p->deleteDocument(copy->id())));
        // Continuing from 7: the quote took 008, the deleted copy 009, so this one must be 010. A
        // type alone is enough to create a draft.
        const auto next = TaskWait::result(s.p->createDocument(parse("{'type_doc':'devis'}")));
        QCOMPARE(next->numero(),
                 QStringLiteral("D-2026-%1").arg(quotes + 3, 3, 10, QLatin1Char('0')));
    }

    void aQuoteConvertsOnce()
    {
        Stack s;
        QVERIFY(s.ready());
        // Copied by value, so it keeps the state before conversion for the comparisons below.
        const DevisDocument quote = *firstOf(*s.p, "devis", "accepté");
        const auto invoice = TaskWait::result(s.p->convertToFacture(quote.id(), 45));
        QVERIFY(invoice);
        QCOMPARE(invoice->typeDoc(), QStringLiteral("facture"));
        QVERIFY(invoice->numero().startsWith(QStringLiteral("F-2026-")));
        QCOMPARE(invoice->devisOrigineId().value_or(QString()), quote.id());
        // The due date counts from the fixed present: 45 × 86400 = 3888000 seconds after 1
        // January, which is 15 February 2026.
        QCOMPARE(invoice->echeanceUnix().value_or(0), kNow + 45 * kDay);
        QCOMPARE(invoice->totalTtc(), quote.totalTtc());
        QCOMPARE(invoice->clientNom(), quote.clientNom());
        // Fetched again by id, since the local copy still says "accepté".
        QCOMPARE(TaskWait::result(s.p->getDocument(quote.id()))->status(),
                 QStringLiteral("facturé"));

        // The delay of 30 is valid, so the refusal comes from the quote having been invoiced
        // already.
        QVERIFY(!TaskWait::result(s.p->convertToFacture(quote.id(), 30)));
        QCOMPARE(s.p->error().value_or(QString()), QStringLiteral("Ce devis a déjà été facturé"));
        // An invoice is not a quote and cannot be converted either.
        QVERIFY(!TaskWait::result(s.p->convertToFacture(invoice->id(), 30)));

        // A status put back by an update does not undo the invoice: the
        // invoice made from the quote still refuses a second one.
        QVERIFY(TaskWait::result(s.p->updateDocument(quote.id(), parse("{'status':'accepté'}"))));
        // Counted just before the attempt, to show that the refusal leaves no extra invoice
        // behind.
        const qsizetype invoices = s.p->factures().size();
        QVERIFY(!TaskWait::result(s.p->convertToFacture(quote.id(), 30)));
        QCOMPARE(s.p->error().value_or(QString()), QStringLiteral("Ce devis a déjà été facturé"));
        QCOMPARE(s.p->factures().size(), invoices);
    }

    void issuedInvoicesKeepTheirContents()
    {
        Stack s;
        QVERIFY(s.ready());
        // A late invoice stands for an issued one: it can be neither deleted, nor emptied of its
        // lines, nor put back to draft.
        const DevisDocument issued = *firstOf(*s.p, "facture", "en_retard");
        QVERIFY(!TaskWait::result(s.p->deleteDocument(issued.id())));
        QVERIFY(s.p->error()->startsWith(
            QStringLiteral("Une facture émise ne peut pas être supprimée")));
        QVERIFY(!TaskWait::result(s.p->updateDocument(issued.id(), parse("{'lignes':[]}"))));
        QVERIFY(
            !TaskWait::result(s.p->updateDocument(issued.id(), parse("{'status':'brouillon'}"))));
        // Unchanged values may come along with what may change.
        const Json paid{{"status", "payée"},
                        {"notes", "Réglé par virement"},
                        {"client_nom", toStd(issued.clientNom())}};
        // Status and notes really change here, while the client name is sent with its current
        // value; a locked field is refused for a different value, not for being present.
        const auto updated = TaskWait::result(s.p->updateDocument(issued.id(), paid));
        QVERIFY(updated);
        QCOMPARE(updated->status(), QStringLiteral("payée"));
        QCOMPARE(updated->lignes(), issued.lignes());
        // The due date is still past, but a paid invoice no longer counts as late.
        QVERIFY(!updated->isOverdue());

        // A draft invoice may change and be deleted.
        const DevisDocument draft = *firstOf(*s.p, "facture", "brouillon");
        // The same emptying of lines that the issued invoice refused above.
        QVERIFY(TaskWait::result(s.p->updateDocument(draft.id(), parse("{'lignes':[]}"))));
        QVERIFY(TaskWait::result(s.p->deleteDocument(draft.id())));
    }

    void remindersAndTemplates()
    {
        Stack s;
        QVERIFY(s.ready());
        // Sent through the fixture rather than the provider, so that the daemon's choice of late
        // invoices can be compared with the holder's own filter.
        const Json reply = s.f.request("devis.send_reminders");
        // A reference into reply, which therefore has to stay alive through the loop.
        const Json& drafts = reply["result"]["drafts"];
        QCOMPARE(qsizetype(drafts.size()), s.p->facturesEnRetardAvecEmail().size());
        for (const Json& d : drafts) {
            QVERIFY(JsonUtil::textOr(d, "draft_link").startsWith(QStringLiteral("https://")));
            QVERIFY(d["jours_retard"].get<int>() > 0);
            QVERIFY(!JsonUtil::textOr(d, "to").isEmpty());
        }

        // Templates are loaded by their own call, which must finish before they are counted.
        TaskWait::result(s.p->loadTemplates());
        const qsizetype before = s.p->templates().size();
        QVERIFY(before >= 2);
        const auto saved = TaskWait::result(s.p->saveTemplate(DevisTemplate(
            QStringLiteral("Terrasse"), QStringLiteral("devis"), QStringLiteral("Terrasse bois"),
            {DevisLigne(QStringLiteral("l1"), QStringLiteral("Lames"), 20, QStringLiteral("m²"), 45,
                        10, 0)},
            QString(), 30, 10)));
        QVERIFY(saved);
        // The template was built without an id; saving gives it one, which the deletion below
        // needs.
        QVERIFY(!saved->id().isEmpty());
        // A newly saved template is expected at the head of the list.
        QCOMPARE(s.p->templates().first().id(), saved->id());
        QCOMPARE(s.p->templates().first().lignes().size(), 1);
        QVERIFY(TaskWait::result(s.p->deleteTemplate(saved->id())));
        QCOMPARE(s.p->templates().size(), before);
    }

    // Each row gives a method, its parameters in the single-quoted form parse() accepts, and the
    // exact message expected. Row names show up in the test output.
    void badRequestsAreErrors_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("params");
        QTest::addColumn<QString>("error");
        QTest::newRow("get, unknown")
            << "devis.get" << QByteArray("{'id':'nope'}") << "Document introuvable";
        QTest::newRow("update, no id")
            << "devis.update" << QByteArray("{}") << "Paramètre \"id\" manquant";
        QTest::newRow("create, unknown type")
            << "devis.create" << QByteArray("{'type_doc':'bon'}") << "Type de document inconnu";
        // The message names the field, the kind expected and the kind received: the text '2' is
        // not converted to a number.
        QTest::newRow("create, wrong kind of value")
            << "devis.create" << QByteArray("{'lignes':[{'quantite':'2'}]}")
            << "Champs invalides : \"quantite\" : nombre attendu, reçu string";
        // A missing delay is refused rather than replaced by a default.
        QTest::newRow("convert, no delay")
            << "devis.to_facture" << QByteArray("{'id':'doc_3'}") << "Délai de paiement invalide";
        // A name made of a single space counts as no name.
        QTest::newRow("template without a name")
            << "devis.template.save" << QByteArray("{'name':' '}") << "Le modèle doit avoir un nom";
        QTest::newRow("unknown method")
            << "devis.bidule" << QByteArray("{'id':'doc_1'}") << "Méthode inconnue : devis.bidule";
    }

    void badRequestsAreErrors()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, params);
        QFETCH(QString, error);
        // New records for each row, so no row depends on what another one did.
        DevisRecords records([] { return kNow; });
        const Json before = records.handle("devis.list", Json::object()).result;
        QCOMPARE(records.handle(method, parse(params.constData())).error.value_or(QString()),
                 error);
        // A refused request must leave the document list exactly as it was before.
        QCOMPARE_JSON(records.handle("devis.list", Json::object()).result, before);
    }
};

QUORVAL_TEST_MAIN(TestDevisRecords)
#include "test_devis_records.moc"
