// The home dashboard's computations on a large account: 5,000 documents
// (quotes, invoices and credit notes of three lines each), 10,000 contacts
// and 20,000 cash-flow entries. Measured: the observations recomputed
// (ObservationProvider::compute) and the indicators, the six months of the
// chart and today's follow-ups, as one rebuild of the dashboard computes
// them; target <= 20 ms. Floor: one plain pass over the same records (the
// documents' totals, the entries' amounts and the follow-up dates summed).
// Not a test: run with `make bench`.

#include "bench_report.h"

#include "core/platform/malloc_tuning.h"
#include "core/providers/observation_provider.h"
#include "ui/screens/home/home_dashboard.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

constexpr int kDocuments = 5000;
constexpr int kContacts = 10000;
constexpr int kEntries = 20000;
constexpr qint64 kDay = 86400;

// Every date is counted back from `now`, so the mix of past and coming due dates is the same
// whatever day the bench runs. Types cycle every 4 documents and statuses every 6, so the pairs
// repeat every 12: "en_retard" falls on a facture (i = 5) and on an avoir (i = 11), never on a
// devis.
QList<DevisDocument> documentsOf(qint64 now)
{
    const char* const types[] = {"devis", "facture", "facture", "avoir"};
    const char* const statuses[] = {"brouillon", "envoyé", "envoyée", "payée", "annulée", "en_retard"};
    QList<DevisDocument> out;
    for (int i = 0; i < kDocuments; ++i) {
        Json lignes = Json::array();
        // Prices vary with the document and the line, from 40 to 939: document 100 gets 440, 441
        // and 442, in quantities 1, 2 and 3.
        for (int l = 0; l < 3; ++l)
            lignes.push_back(Json{{"designation", "Prestation " + std::to_string(l)},
                                  {"quantite", 1 + l},
                                  {"prix_unitaire_ht", 40.0 + (i * 13 + l) % 900},
                                  {"taux_tva", 20}});
        // Dates spread over the last 400 days, with the due date 30 days after each: i = 10 is due
        // in 20 days, i = 45 was due 15 days ago.
        const qint64 date = now - qint64(i % 400) * kDay;
        out.append(DevisDocument::fromJson(Json{{"id", "doc_" + std::to_string(i)},
                                                {"type_doc", types[i % 4]},
                                                {"status", statuses[i % 6]},
                                                {"date_unix", date},
                                                {"echeance_unix", date + 30 * kDay},
                                                {"updated_at_unix", date},
                                                {"lignes", std::move(lignes)}}));
    }
    return out;
}

QList<CrmContact> contactsOf(qint64 now)
{
    QList<CrmContact> out;
    for (int i = 0; i < kContacts; ++i) {
        Json c{{"id", "ct_" + std::to_string(i)},
               {"first_name", "Prénom" + std::to_string(i)},
               {"last_name", "Nom"},
               {"company", i % 3 ? "" : "Entreprise"}};
        // Only odd contacts get a follow-up, from 29 days ago (i = 1) to 29 days ahead (i = 59),
        // half of them past. Even ones have no such key, which is why the floor's pass reads the
        // date with a fallback of 0.
        if (i % 2)
            c["next_followup_unix"] = now + qint64(i % 60 - 30) * kDay;
        out.append(CrmContact::fromJson(c));
    }
    return out;
}

// Entries run from newest to oldest over five years, one every 7884 seconds. The date's product is
// taken in 64 bits before the division, since it reaches about 3.2e12 for the last entries. One
// entry in three is an "entree".
QList<TresorerieEntry> entriesOf(qint64 now)
{
    QList<TresorerieEntry> out;
    for (int i = 0; i < kEntries; ++i)
        out.append(TresorerieEntry::fromJson(Json{{"id", "tr_" + std::to_string(i)},
                                                  {"type_flux", i % 3 ? "sortie" : "entree"},
                                                  {"montant", 20.0 + i % 2000},
                                                  {"date_unix", now - qint64(i) * 5 * 365 * kDay / kEntries}}));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    // One reading of the clock dates all three data sets, so they agree with each other.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 nowS = now.toSecsSinceEpoch();
    const QList<DevisDocument> documents = documentsOf(nowS);
    const QList<CrmContact> contacts = contactsOf(nowS);
    const QList<TresorerieEntry> entries = entriesOf(nowS);
    const TresorerieStats stats = TresorerieStats::fromJson(Json{{"solde", 1234.5}});

    qsizetype sink = 0;
    const double computeMs = medianMs(
        [&] {
            const QDateTime at = QDateTime::currentDateTime();
            // The sizes and figures are added to `sink`, which is printed from later, so that the
            // compiler can't drop the work being timed.
            sink += ObservationProvider::compute(documents, stats, entries, contacts, at).size();
            const HomeDashboard::Indicators k = HomeDashboard::indicators(documents, stats, at);
            const HomeDashboard::RevenueMonths months = HomeDashboard::revenueMonths(documents, at);
            sink += k.overdue + qsizetype(months.max > 0) +
                    HomeDashboard::urgentFollowups(contacts, at).size();
        },
        15);
    // Plays the same part as `sink` for the floor's pass.
    double sum = 0;
    const double floorMs = medianMs(
        [&] {
            for (const DevisDocument& d : documents)
                sum += d.totalTtc();
            for (const TresorerieEntry& e : entries)
                sum += e.montant();
            for (const CrmContact& c : contacts)
                sum += double(c.nextFollowupUnix().value_or(0));
        },
        15);

    // "none" would mean that one of the two passes yielded nothing; the exit code stays 0 either
    // way.
    std::printf("bench_home: %d documents, %d contacts, %d entries (%s)\n", kDocuments, kContacts,
                kEntries, sink > 0 && sum != 0 ? "computed" : "none");
    Bench::print({.what = "observations and indicators recomputed",
                  .value = computeMs,
                  .unit = "ms",
                  .floorWhat = "one plain pass over the same records",
                  .floor = floorMs,
                  .valueTarget = 20});
    return 0;
}
