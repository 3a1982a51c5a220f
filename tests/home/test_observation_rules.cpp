/*
 * Table tests of two static functions: compute(), which turns documents, treasury and contacts
 * into findings, and _fmtMoney(), which gives amounts their short form. A row holds JSON records
 * and the findings expected from them; computed() parses the records with the models' own
 * fromJson(), passes kNow in as the current time and flattens each finding to a line of text. No
 * link or registry is involved, so a row needs no set-up. Many rows come in pairs, one on either
 * side of a limit.
 */
#include "core/clock.h"
#include "core/models/wire_read.h"
#include "core/providers/observation_provider.h"
#include "support/json_compare.h"
#include "support/test_main.h"

// The observations' rules in Europe/Paris on Thursday 20 March 2025 at noon,
// on tables of fixture records, and their short money form.
namespace {

const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0));
const qint64 kNowS = kNow.toSecsSinceEpoch();
constexpr qint64 kDay = 86400;

// Records written compactly: a document's amount is one line at 0 % VAT.
Json document(const char* type, const char* status, double ttc, std::optional<qint64> due,
              qint64 updated = kNowS)
{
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
Json entry(const char* flux, double amount, qint64 at)
{
    return Json{{"id", "e"}, {"type_flux", flux}, {"montant", amount}, {"date_unix", at}};
}
Json contact(std::optional<qint64> followup)
{
    Json c{{"id", "c"}, {"first_name", "Léa"}};
    if (followup)
        c["next_followup_unix"] = *followup;
    return c;
}

// The defaults are an account with no records and a balance of 0, so assigning {} to r gives a row
// a fresh start; rows that skip this build on the previous one.
struct Records {
    Json documents = Json::array();
    double solde = 0;
    Json entries = Json::array();
    Json contacts = Json::array();
};

// Each finding as "id|severity|title|detail".
QStringList lines(const QList<Observation>& found)
{
    QStringList out;
    for (const Observation& o : found) {
        const char* severity = o.severity() == ObservationSeverity::critical  ? "critical"
                               : o.severity() == ObservationSeverity::warning ? "warning"
                                                                             : "info";
        out << QStringLiteral("%1|%2|%3|%4").arg(o.id(), QLatin1String(severity), o.title(), o.detail());
    }
    return out;
}

QStringList computed(const Records& r)
{
    QList<DevisDocument> documents;
    for (const Json& d : r.documents)
        documents << DevisDocument::fromJson(d);
    QList<TresorerieEntry> entries;
    for (const Json& e : r.entries)
        entries << TresorerieEntry::fromJson(e);
    QList<CrmContact> contacts;
    for (const Json& c : r.contacts)
        contacts << CrmContact::fromJson(c);
    // The balance comes from solde alone and not from the entries, so a row can pair a balance of
    // 0 with heavy spending.
    const TresorerieStats stats = TresorerieStats::fromJson(Json{{"solde", r.solde}});
    return lines(ObservationProvider::compute(documents, stats, entries, contacts, kNow));
}

const QString kQuoteDetail = QStringLiteral("Une relance pourrait accélérer la décision client");
const QString kCrmDetail = QStringLiteral("Des contacts attendent un suivi de votre part");

} // namespace

// Lets a test table carry Records as a column type; the macro has to stand outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Records)

class TestObservationRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(kNow.offsetFromUtc(), 3600); }

    void rules_data()
    {
        QTest::addColumn<Records>("records");
        QTest::addColumn<QStringList>("expected");
        // The records are taken by value: a row keeps its own copy, and later changes to r do not
        // reach it.
        const auto row = [](const char* name, Records r, QStringList expected) {
            QTest::newRow(name) << r << expected;
        };

        row("nothing held", {}, {});

        Records r;
        // One hour short of 30 whole days: the delay counts as 29, which leaves it a warning.
        r.documents.push_back(document("facture", "envoyée", 950, kNowS - 29 * kDay - 23 * 3600));
        row("due 29 days 23 hours ago: a warning without the days", r,
            {"factures_retard|warning|1 facture en retard de paiement|950 € non encaissé"});

        r = {};
        r.documents.push_back(document("facture", "envoyée", 4200, kNowS - 30 * kDay));
        row("due 30 whole days ago: critical with the days", r,
            {"factures_retard|critical|1 facture en retard de paiement|4.2k € non encaissé · +30 jours de retard"});

        r = {};
        // 1200 + 3000 = 4200 makes 4.2k €, and the 45 days come from the older one; the third
        // invoice is due in two days and adds to neither.
        r.documents.push_back(document("facture", "en_retard", 1200, kNowS - 45 * kDay));
        r.documents.push_back(document("facture", "envoyée", 3000, kNowS - 2 * kDay));
        r.documents.push_back(document("facture", "envoyée", 500, kNowS + 2 * kDay));
        row("the oldest delay and the sum of the overdue ones", r,
            {"factures_retard|critical|2 factures en retard de paiement|4.2k € non encaissé · +45 jours de retard"});

        r = {};
        // Each of these four fails on one point alone, be it status, missing due date or type; the
        // rest is that of an overdue invoice.
        r.documents.push_back(document("facture", "payée", 100, kNowS - 60 * kDay));
        r.documents.push_back(document("facture", "annulée", 100, kNowS - 60 * kDay));
        r.documents.push_back(document("facture", "envoyée", 100, std::nullopt));
        r.documents.push_back(document("avoir", "envoyée", 100, kNowS - 60 * kDay));
        row("paid, cancelled, undated invoices and credit notes never count", r, {});

        // The farthest dates a record takes: their milliseconds do not fit.
        r = {};
        r.documents.push_back(document("facture", "envoyée", 100, -WireRead::kMaxUnixSeconds));
        r.documents.push_back(document("facture", "envoyée", 100, WireRead::kMaxUnixSeconds));
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, -WireRead::kMaxUnixSeconds));
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, WireRead::kMaxUnixSeconds));
        // The due date is the negative limit, so the delay is kNowS + kMaxUnixSeconds, cut to
        // whole days. The dates at the positive limit lie ahead and add to neither count.
        row("dates at the ends of the range", r,
            {QStringLiteral("factures_retard|critical|1 facture en retard de paiement|100 € non encaissé · +%1 jours de retard")
                 .arg((kNowS + WireRead::kMaxUnixSeconds) / kDay),
             "devis_sans_reponse|info|1 devis sans réponse depuis 14 jours ou plus|" + kQuoteDetail});

        r = {};
        // An hour short of 14 days is out; exactly 14 days is in, and so is 0, which is read as a
        // moment in 1970 and not as missing. The accepted quote no longer waits for an answer.
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, kNowS - 14 * kDay + 3600));
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, kNowS - 14 * kDay));
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, 0));
        r.documents.push_back(document("devis", "accepté", 10, std::nullopt, 0));
        row("quotes sent 14 days ago or more (an update time of 0 too)", r,
            {"devis_sans_reponse|info|2 devis sans réponse depuis 14 jours ou plus|" + kQuoteDetail});

        r = {};
        r.solde = -950;
        // 5000 out and nothing in would raise the trend by itself; the negative balance takes its
        // place.
        r.entries.push_back(entry("sortie", 5000, kNowS - kDay));
        row("a negative balance, and then no trend", r,
            {"solde_negatif|critical|Solde trésorerie négatif|Solde actuel : −950 €"});

        r = {};
        r.entries.push_back(entry("sortie", 50, kNowS - kDay));
        row("spending of 50 without income", r, {});
        // Replaces the entry instead of adding to it, as the sum would otherwise be 100.01. The
        // limit of 50 is itself still allowed.
        r.entries = Json::array({entry("sortie", 50.01, kNowS - kDay)});
        row("spending of 50.01 without income, balance exactly 0", r,
            {"tresorerie_trend|warning|Dépenses supérieures aux recettes (30 jours)|Sorties 50 € · Entrées 0 €"});
        // 100 × 1.3 = 130 is still allowed, since the spending has to be strictly above it; 130.01
        // passes the limit and shows as 130 €.
        r.entries = Json::array({entry("sortie", 130, kNowS - kDay), entry("entree", 100, kNowS - kDay)});
        row("spending 1.3 times the income", r, {});
        r.entries = Json::array({entry("sortie", 130.01, kNowS - kDay), entry("entree", 100, kNowS - kDay)});
        row("spending above 1.3 times the income", r,
            {"tresorerie_trend|warning|Dépenses supérieures aux recettes (30 jours)|Sorties 130 € · Entrées 100 €"});
        // The first entry lies exactly on the start of the window and counts; the second, one
        // second earlier, does not. Had either 9000 counted as spending, the text would read 10.5k
        // €.
        r.entries = Json::array({entry("sortie", 1500, kNowS - 30 * kDay),
                                 entry("sortie", 9000, kNowS - 30 * kDay - 1),
                                 entry("virement", 9000, kNowS - kDay)});
        row("the window starts 30 days ago to the second; other directions count nowhere", r,
            {"tresorerie_trend|warning|Dépenses supérieures aux recettes (30 jours)|Sorties 1.5k € · Entrées 0 €"});

        r = {};
        r.contacts.push_back(contact(kNowS + 60));
        r.contacts.push_back(contact(kNowS - 60));
        // Local midnight of today is the earliest moment that is not late; 23:59 the day before, a
        // minute earlier, is late.
        r.contacts.push_back(contact(QDateTime(QDate(2025, 3, 20), QTime(0, 0)).toSecsSinceEpoch()));
        r.contacts.push_back(contact(std::nullopt));
        row("a follow-up due today is not late, even a minute ago", r, {});
        r.contacts.push_back(contact(QDateTime(QDate(2025, 3, 19), QTime(23, 59)).toSecsSinceEpoch()));
        row("one due yesterday is", r, {"crm_relances|warning|1 relance CRM en retard|" + kCrmDetail});
        r.contacts.push_back(contact(kNowS - 31 * kDay));
        row("two late follow-ups", r, {"crm_relances|warning|2 relances CRM en retard|" + kCrmDetail});

        // r still holds the contacts of the rows above, which is where the two late follow-ups
        // come from.
        r.documents.push_back(document("devis", "envoyé", 10, std::nullopt, 0));
        r.documents.push_back(document("facture", "envoyée", 12.4, kNowS - kDay));
        // An entry at kNow itself still counts. 999.6 is below 1000 and so is rounded to 1000 €,
        // not written as 1.0k €.
        r.entries.push_back(entry("sortie", 999.6, kNowS));
        row("all four, always in rule order", r,
            {"factures_retard|warning|1 facture en retard de paiement|12 € non encaissé",
             "devis_sans_reponse|info|1 devis sans réponse depuis 14 jours ou plus|" + kQuoteDetail,
             "tresorerie_trend|warning|Dépenses supérieures aux recettes (30 jours)|Sorties 1000 € · Entrées 0 €",
             "crm_relances|warning|2 relances CRM en retard|" + kCrmDetail});
    }

    void rules()
    {
        QFETCH(Records, records);
        QFETCH(QStringList, expected);
        QCOMPARE(computed(records), expected);
    }

    void shortMoneyForm_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        // From 1000 on, the amount is divided by 1000 and given one decimal: 15300 gives 15.3k €.
        // The limit applies to the size without its sign, so a negative 2500 gives 2.5k € behind a
        // true minus character, not a hyphen.
        QTest::newRow("thousands") << 15300.0 << "15.3k €";
        QTest::newRow("negative thousands") << -2500.0 << "−2.5k €";
        QTest::newRow("whole euros") << 12.4 << "12 €";
        QTest::newRow("negative") << -950.0 << "−950 €";
        QTest::newRow("zero") << 0.0 << "0 €";
        QTest::newRow("threshold before rounding") << 999.6 << "1000 €";
        QTest::newRow("exactly a thousand") << 1000.0 << "1.0k €";
        // 1.25 is exact in binary, so this is a true tie; rounding to even would give 1.2k €.
        QTest::newRow("half rounds away from zero") << 1250.0 << "1.3k €";
    }
    void shortMoneyForm()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(ObservationProvider::_fmtMoney(amount), text);
    }

};

QUORVAL_TEST_MAIN(TestObservationRules)
#include "test_observation_rules.moc"
