// The vault holder on a large vault: a "coffre.list" reply of 10,000
// documents, read as the holder's refresh reads it (its document, the
// records read straight from it) and notified (target <= 3 x the floor);
// floor: simdjson's parse of the same bytes. Medians of several runs after a
// warm-up. Not a test: run with `make bench`.

#include "bench_report.h"
#include "json_floor.h"

#include "core/json_document.h"
#include "core/release_off_thread.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/coffre_provider.h"
#include "core/providers/daemon_provider.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

constexpr int kDocuments = 10000;
constexpr int kRuns = 15;

const char* const kCategories[] = {"factures", "contrats", "assurances", "banque", "autre"};

std::string listText(qint64 now)
{
    Json documents = Json::array();
    for (int i = 0; i < kDocuments; ++i) {
        const std::string n = std::to_string(i);
        documents.push_back(Json{
            {"id", "cf_" + n},
            {"nom", "Facture fournisseur n°" + n},
            {"categorie", kCategories[i % 5]},
            {"extension", "pdf"},
            {"taille_octets", 20000 + i * 13},
            {"date_unix", now - qint64(i % 700) * 86400},
            {"tags", Json::array({"2026", i % 2 ? "payé" : "à classer"})},
            {"notes", i % 3 ? "" : "Original papier au bureau."},
            {"chemin", "coffre/" + std::string(kCategories[i % 5]) + "/cf_" + n + ".pdf"},
            {"lien_tresorerie_id", i % 4 ? Json() : Json("tr_" + n)},
            {"lien_devis_id", nullptr},
            {"created_at_unix", now - qint64(i % 700) * 86400},
            {"updated_at_unix", now - 86400},
        });
    }
    return Json{{"id", "coffre.list_1767225600000000"},
                {"status", "ok"},
                {"result", Json{{"documents", std::move(documents)}}}}
        .dump();
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

    const std::string text = listText(QDateTime::currentSecsSinceEpoch());
    DaemonProvider link(nullptr); // never connected: the holder sends nothing
    CoffreProvider coffre(link);
    int notified = 0;
    QObject::connect(&coffre, &CoffreProvider::changed, [&] { ++notified; });

    const double simdjsonMs = simdjsonParseMs(text, kRuns);
    QList<CoffreDocument> kept;
    const double loadMs = medianMs(
        [&] {
            const JsonUtil::Document reply = JsonUtil::Document::parse(std::string_view(text));
            // The list it replaces let go as the holder lets it go.
            releaseOffThread(std::exchange(kept, CoffreProvider::documentsOfReply(reply)));
            Q_EMIT coffre.changed();
        },
        kRuns);
    if (kept.size() != kDocuments) {
        std::fprintf(stderr, "bench_coffre: %lld documents read\n", qlonglong(kept.size()));
        return 1;
    }
    std::printf("bench_coffre: \"coffre.list\" of %d documents, %.1f MB of JSON (%d "
                "notifications)\n",
                kDocuments, double(text.size()) / 1e6, notified);
    Bench::print({.what = "read into the holder: parsed, records, notified",
                  .value = loadMs,
                  .unit = "ms",
                  .floorWhat = "simdjson's parse of the same bytes",
                  .floor = simdjsonMs,
                  .ratioTarget = 3});
    return 0;
}
