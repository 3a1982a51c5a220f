/*
 * Follows overdue invoices from the peer's devis.list reply through the registry's holders to the
 * findings, and checks which findings are hidden, for whom and for how long. observations() keeps
 * what the rules found, active() leaves out the dismissed ids, and dismissed() gives the ids
 * hidden for the current account and day. A test scripts its reply or stored value before it first
 * asks for engine(), because the holder reads the day's dismissals asynchronously from then on.
 */
#include "core/clock.h"
#include "core/platform/preferences.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/observation_provider.h"
#include "support/registry_link.h"
#include "support/test_main.h"

// The observations holder on the registry's link in Europe/Paris on 20 March
// 2025 at noon: the first read of the day's dismissals, dismissals kept per
// day and per account, unreadable stored values.
namespace {

const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0));
const qint64 kNowS = kNow.toSecsSinceEpoch();
constexpr qint64 kDay = 86400;

// Records written compactly: a document's amount is one line at 0 % VAT.
Json document(const char* type, const char* status, double ttc, std::optional<qint64> due,
              qint64 updated = kNowS)
{
    // The id is the same in each record, and two of them still count as two invoices in the
    // dismissAll() test.
    Json d{{"id", "d"},
           {"type_doc", type},
           {"status", status},
           {"date_unix", kNowS - 40 * kDay},
           {"updated_at_unix", updated},
           {"lignes", Json::array({Json{{"designation", "x"},
                                        {"quantite", 1},
                                        {"prix_unitaire_ht", ttc},
                                        {"taux_tva", 0}}})}};
    if (due)
        d["echeance_unix"] = *due;
    return d;
}
} // namespace

class TestObservationProvider : public QObject {
    Q_OBJECT

    std::unique_ptr<RegistryLink> m_link;

    ObservationProvider& engine() { return HolderRegistry::instance().observations(); }
    void serveOverdueInvoice()
    {
        // Two days late is overdue but under the 30 days that make the finding critical, so
        // hasCritical() stays false with this record.
        m_link->peer.replyOk("devis.list",
                             Json{{"documents", Json::array({document("facture", "envoyée", 950,
                                                                      kNowS - 2 * kDay)})}});
    }
    static QStringList ids(const QList<Observation>& found)
    {
        QStringList out;
        for (const Observation& o : found)
            out << o.id();
        return out;
    }

private Q_SLOTS:
    // Paris is at UTC+1 on this date; in another zone kNow would be a different instant from the
    // one these tests are written for.
    void initTestCase() { QCOMPARE(kNow.offsetFromUtc(), 3600); }

    // --- the holder on the registry's link ---

    void init()
    {
        Clock::setNowSource([] { return kNow; });
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        m_link.reset();
        Clock::setNowSource(nullptr);
    }

    void nothingBeforeTheDaysDismissalsAreRead()
    {
        serveOverdueInvoice();
        DevisProvider& devis = HolderRegistry::instance().devis();
        // The documents are in before the holder is asked, so an empty active() below can come
        // from the unread dismissals alone.
        QTRY_COMPARE(devis.documents().size(), 1);
        ObservationProvider& obs = engine();
        QVERIFY(!obs.isLoaded());
        QVERIFY(obs.active().isEmpty());
        // Then the findings come without any holder notifying.
        QTRY_VERIFY(obs.isLoaded());
        QCOMPARE(ids(obs.active()), QStringList{"factures_retard"});
    }

    void dismissalsLastTheDayForTheirAccountOnly()
    {
        serveOverdueInvoice();
        ObservationProvider& obs = engine();
        QTRY_COMPARE(ids(obs.active()), QStringList{"factures_retard"});
        QVERIFY(!obs.hasCritical());
        obs.dismiss("factures_retard");
        QVERIFY(obs.active().isEmpty());
        // The local day and the account are both part of the key, so neither a new day nor another
        // account finds this entry.
        const QString key = QStringLiteral("obs_dismissed_2025-03-20_uid-1");
        QCOMPARE(ObservationProvider::_prefKey("uid-1"), key);
        QCOMPARE(Preferences::instance().getString(key), QString("[\"factures_retard\"]"));

        // Another account signs in: its own findings show.
        m_link->identity.signIn("uid-2");
        QTRY_COMPARE(ids(obs.active()), QStringList{"factures_retard"});
        QVERIFY(obs.dismissed().isEmpty());

        // The first account comes back, the same day: hidden again.
        m_link->identity.signIn("uid-1");
        QTRY_COMPARE(obs.dismissed(), QStringList{"factures_retard"});
        // Without this wait active() could be empty because the documents are still missing, not
        // because the finding is hidden.
        QTRY_VERIFY(HolderRegistry::instance().devis().documents().size() == 1);
        QVERIFY(obs.active().isEmpty());
        QCOMPARE(obs.observations().size(), 1);

        // The next day starts with nothing hidden.
        Clock::setNowSource([] { return kNow.addDays(1); });
        HolderRegistry& r = HolderRegistry::instance();
        // A second holder over the same three sources, built after the clock moved, looks under
        // the key of 21 March, where nothing was stored. It is a local, so it is gone before
        // cleanup() takes down the link.
        ObservationProvider tomorrow(r.devis(), r.tresorerie(), r.crm());
        QTRY_COMPARE(ids(tomorrow.active()), QStringList{"factures_retard"});
    }

    void dismissAllHidesLaterFindingsOfTheSameRules()
    {
        m_link->peer.replyOk("devis.list",
                             Json{{"documents", Json::array({document("facture", "envoyée", 950,
                                                                      kNowS - 40 * kDay)})}});
        ObservationProvider& obs = engine();
        QTRY_VERIFY(obs.hasCritical());
        obs.dismissAll();
        QVERIFY(!obs.hasCritical());
        // Other numbers, same rule: still hidden after the reload.
        m_link->peer.replyOk("devis.list",
                             Json{{"documents", Json::array({document("facture", "envoyée", 20, kNowS - 40 * kDay),
                                                             document("facture", "envoyée", 30, kNowS - 50 * kDay)})}});
        TaskWait::result(HolderRegistry::instance().devis().refresh());
        // One finding for the rule: the two invoices merge under the id factures_retard, and the
        // dismissal goes by that id, not by title or amount.
        QCOMPARE(obs.observations().size(), 1);
        QCOMPARE(obs.observations().first().title(), QStringLiteral("2 factures en retard de paiement"));
        QVERIFY(obs.active().isEmpty());
        QVERIFY(!obs.hasCritical());
    }

    void storedValueThatIsNoArrayHidesNothing_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "factures_retard";
        QTest::newRow("an object") << "{\"factures_retard\":1}";
        // One id is valid here, yet the number beside it makes the whole value count for nothing.
        QTest::newRow("an id that is no text") << "[\"factures_retard\",3]";
        QTest::newRow("nested too deep") << QString(200, u'[') + QString(200, u']');
    }
    void storedValueThatIsNoArrayHidesNothing()
    {
        QFETCH(QString, stored);
        // Stored ahead of the first engine() call, under the fixed day and the account the link
        // signs in with.
        Preferences::instance().setString(ObservationProvider::_prefKey("uid-1"), stored);
        serveOverdueInvoice();
        ObservationProvider& obs = engine();
        QTRY_COMPARE(ids(obs.active()), QStringList{"factures_retard"});
    }
};

QUORVAL_TEST_MAIN(TestObservationProvider)
#include "test_observation_provider.moc"
