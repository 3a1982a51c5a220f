// The document list's search on a large account: 5,000 documents of the
// three types, and a query typed and erased one character at a time. Each
// keystroke filters the three tabs (as the list screen does: every tab
// follows the one search field), in the models' own C++ code, model resets
// included. Target: <= 5 ms per keystroke; floor: a bare case-blind
// QString::contains of the query on the client names of the same documents.
// Not a test: run with `make bench`.

#include "bench_report.h"

#include "core/models/devis_document.h"
#include "core/platform/malloc_tuning.h"
#include "ui/screens/documents/devis_list_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDocuments = 5000;
constexpr double kTargetMs = 5.0;

const char* const kClients[] = {"Martin Dupont",       "SCI Les Tilleuls",        "Claire Bernard",
                                "Boulangerie Moreau",  "Jean-Paul Lefèvre",       "Hôtel du Parc",
                                "Garage Petit & Fils", "Cabinet Fontaine Avocats"};
const char* const kTypes[] = {"devis", "facture", "devis", "avoir", "facture"};

QList<DevisDocument> documents()
{
    QList<DevisDocument> out;
    out.reserve(kDocuments);
    for (int i = 0; i < kDocuments; ++i) {
        Json d = DevisDocument().toJson();
        const std::string type = kTypes[i % 5];
        d["id"] = "doc_" + std::to_string(i);
        d["numero"] = std::string(type == "facture" ? "F"
                                  : type == "avoir" ? "A"
                                                    : "D") +
                      "-2026-" + std::to_string(i);
        d["type_doc"] = type;
        d["status"] = type == "devis" ? "envoyé" : "envoyée";
        d["client_nom"] = std::string(kClients[i % 8]) + " n°" + std::to_string(i % 300);
        d["client_email"] = "client" + std::to_string(i % 300) + "@exemple.fr";
        d["objet"] = "Rénovation de la cuisine, lot " + std::to_string(i);
        d["date_unix"] = 1767225600 - qint64(i % 120) * 86400;
        out.append(DevisDocument::fromJson(d));
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    const QList<DevisDocument> all = documents();
    DevisListModel tabs[3] = {DevisListModel(nullptr, nullptr), DevisListModel(nullptr, nullptr),
                              DevisListModel(nullptr, nullptr)};
    const char* types[] = {"devis", "facture", "avoir"};
    for (int i = 0; i < 3; ++i) {
        tabs[i].setTypeDoc(QString::fromLatin1(types[i]));
        tabs[i].setDocuments(all);
    }

    // Typed, then erased: every prefix of the query, both ways.
    const QString typed = QStringLiteral("Hôtel du Parc n°12");
    QStringList queries;
    for (qsizetype n = 1; n <= typed.size(); ++n)
        queries << typed.left(n);
    for (qsizetype n = typed.size() - 1; n >= 0; --n)
        queries << typed.left(n);

    std::vector<double> ms, floorMs;
    int sink = 0;
    for (int round = 0; round < 6; ++round) {
        for (const QString& q : std::as_const(queries)) {
            QElapsedTimer t;
            t.start();
            for (DevisListModel& tab : tabs)
                tab.setQuery(q);
            const double modelMs = double(t.nsecsElapsed()) / 1e6;
            t.start();
            for (const DevisDocument& d : all)
                sink += d.clientNom().contains(q, Qt::CaseInsensitive) ? 1 : 0;
            if (round > 0) { // the first round warms up
                ms.push_back(modelMs);
                floorMs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
    }
    std::sort(ms.begin(), ms.end());
    const double p95 = ms[size_t(double(ms.size()) * 0.95)];
    const double worst = ms.back();
    std::printf("bench_devis_list: %d documents, %zu keystrokes over the three tabs%s\n",
                kDocuments, ms.size(), sink < 0 ? "" : "");
    Bench::print({.what = "one keystroke, median",
                  .value = median(ms),
                  .unit = "ms",
                  .floorWhat = "bare case-blind contains() on the client names",
                  .floor = median(floorMs),
                  .valueTarget = kTargetMs});
    std::printf("  95th percentile %.2f ms, worst %.2f ms\n", p95, worst);
    return 0;
}
