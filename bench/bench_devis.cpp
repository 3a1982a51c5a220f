// The documents holder on a large account: a "devis.list" reply of 5,000
// documents with 5 lines each.
//  - simdjson's parse of the reply text alone (the floor);
//  - reading it as the holder does (its document, the records read straight
//    from it) and notifying the holder's listeners (target <= 10 ms and
//    <= 3 x the floor);
//  - for information, the reply read as a tree (JsonUtil::parse) beside
//    Qt's reader and nlohmann's;
//  - each overdue view on the holder loaded with that list (target <= 2 ms);
//  - for information, the holder's whole refresh over loopback from the
//    daemon peer (in its own thread).
// Medians of several runs after a warm-up. Not a test: run with `make bench`.

#include "bench_report.h"
#include "json_floor.h"

#include "core/json_document.h"
#include "core/release_off_thread.h"
#include "core/models/devis_document.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "support/daemon_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kDocuments = 5000;
constexpr int kLines = 5;
constexpr int kRuns = 15;

const char* const kStatuses[][2] = {
    {"devis", "envoyé"},      {"devis", "accepté"}, {"facture", "envoyée"}, {"facture", "payée"},
    {"facture", "en_retard"}, {"avoir", "envoyé"},  {"devis", "brouillon"}, {"facture", "annulée"}};

Json listResult(qint64 now)
{
    Json documents = Json::array();
    for (int i = 0; i < kDocuments; ++i) {
        const auto& [type, status] = kStatuses[i % 8];
        Json d = DevisDocument().toJson();
        d["id"] = "doc_" + std::to_string(i);
        d["numero"] =
            std::string(type == std::string("facture") ? "F" : "D") + "-2026-" + std::to_string(i);
        d["type_doc"] = type;
        d["status"] = status;
        d["contact_id"] = "ct_" + std::to_string(i % 300);
        d["client_nom"] = "Client n°" + std::to_string(i % 300) + " SARL";
        d["client_email"] = i % 3 ? "client" + std::to_string(i % 300) + "@exemple.fr" : "";
        d["client_adresse"] = "12 rue de la République\n69002 Lyon";
        d["client_siret"] = "83214567800019";
        d["date_unix"] = now - qint64(i % 120) * 86400;
        d["echeance_unix"] = i % 2 ? Json(now + qint64(i % 60 - 30) * 86400) : Json();
        d["objet"] = "Travaux de rénovation, lot " + std::to_string(i);
        Json lines = Json::array();
        for (int l = 0; l < kLines; ++l)
            lines.push_back(DevisLigne(QStringLiteral("lgn-%1-%2").arg(i).arg(l),
                                       QStringLiteral("Fourniture et pose, poste %1").arg(l),
                                       1.5 + l, QStringLiteral("m²"), 42.75 + l, l % 2 ? 10 : 20,
                                       l == 4 ? 5 : 0)
                                .toJson());
        d["lignes"] = lines;
        d["notes"] = "Paiement à 30 jours.";
        d["created_at_unix"] = now - 200 * 86400;
        d["updated_at_unix"] = now - 100 * 86400;
        documents.push_back(std::move(d));
    }
    return Json{{"documents", std::move(documents)}};
}

double medianMs(const std::function<void()>& run)
{
    return ::medianMs(run, kRuns);
}

QCoro::Task<> drive(DaemonProvider& link, DevisProvider& devis, double& refreshMs, int& rc)
{
    co_await link.connect();
    if (!link.isConnected()) {
        std::fprintf(stderr, "bench_devis: no link to the peer\n");
        rc = 1;
        QCoreApplication::exit(rc);
        co_return;
    }
    co_await devis.refresh(); // warm-up
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        co_await devis.refresh();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    refreshMs = ms[ms.size() / 2];
    if (devis.documents().size() != kDocuments) {
        std::fprintf(stderr, "bench_devis: %lld documents loaded\n",
                     qlonglong(devis.documents().size()));
        rc = 1;
    }
    QCoreApplication::exit(rc);
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json result = listResult(now);
    const Json replyFrame{
        {"id", "devis.list_1767225600000000"}, {"status", "ok"}, {"result", result}};
    const std::string text = replyFrame.dump();

    QThread peerThread;
    auto* peer = new DaemonPeer;
    peer->moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(
        peer,
        [&] {
            peer->listen();
            peer->replyOk(QStringLiteral("devis.list"), result);
        },
        Qt::BlockingQueuedConnection);
    Preferences::instance().setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
    Preferences::instance().setInt(QStringLiteral("daemon_port"), peer->port());
    Preferences::instance().setBool(QStringLiteral("daemon_use_tls"), false);

    DaemonProvider link(nullptr);
    DevisProvider devis(link);
    int notified = 0;
    QObject::connect(&devis, &DevisProvider::changed, [&] { ++notified; });

    const double simdjsonMs = simdjsonParseMs(text, kRuns);
    // The tree of the same text, which the link builds for the replies read
    // as trees; beside it, Qt's own reader (which sorts keys, so the link
    // cannot use it) and nlohmann's.
    const double parseMs = medianMs([&] {
        const Json parsed = JsonUtil::parse(std::string_view(text));
        if (parsed.size() != 3)
            std::abort();
    });
    const QByteArray bytes = QByteArray::fromStdString(text);
    const double qtParseMs = medianMs([&] {
        if (QJsonDocument::fromJson(bytes).object().size() != 3)
            std::abort();
    });
    const double nlohmannParseMs = medianMs([&] {
        if (Json::parse(text).size() != 3)
            std::abort();
    });
    QList<DevisDocument> kept;
    const double recordsMs = medianMs([&] {
        const JsonUtil::Document reply = JsonUtil::Document::parse(std::string_view(text));
        // The list it replaces let go as the holder lets it go.
        releaseOffThread(std::exchange(kept, DevisProvider::documentsOfReply(reply)));
        Q_EMIT devis.changed();
    });

    int rc = 0;
    double refreshMs = 0;
    QMetaObject::invokeMethod(
        &app, [&] { drive(link, devis, refreshMs, rc); }, Qt::QueuedConnection);
    rc = app.exec();
    QMetaObject::invokeMethod(
        peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (rc != 0)
        return rc;

    double sink = 0;
    const double overdueMs =
        medianMs([&] { sink += double(devis.facturesEnRetardAvecEmail().size()); });
    const double lateMs = medianMs([&] { sink += devis.caEnRetard(); });
    const double pendingMs =
        medianMs([&] { sink += devis.caEnAttente() + devis.devisEnAttente(); });
    const double facturesMs = medianMs([&] { sink += double(devis.factures().size()); });

    // The floor of the sums: one bare pass over the same records.
    const double passMs = medianMs([&] {
        for (const DevisDocument& d : devis.documents())
            sink += double(d.status().size());
    });

    std::printf("bench_devis: \"devis.list\" of %d documents x %d lines, %.1f MB of JSON (%lld "
                "records kept, %d notifications)\n",
                kDocuments, kLines, double(text.size()) / 1e6, qlonglong(kept.size()), notified);
    Bench::print({.what = "read into the holder: parsed, records, notified",
                  .value = recordsMs,
                  .unit = "ms",
                  .floorWhat = "simdjson's parse of the same bytes",
                  .floor = simdjsonMs,
                  .ratioTarget = 3,
                  .valueTarget = 10});
    Bench::print({.what = "the reply read as a tree (info)",
                  .value = parseMs,
                  .unit = "ms",
                  .floorWhat = "simdjson's parse of the same bytes",
                  .floor = simdjsonMs});
    std::printf("      (QJsonDocument::fromJson: %.2f ms; nlohmann ordered_json: %.2f ms)\n",
                qtParseMs, nlohmannParseMs);
    const auto sum = [&](const char* what, double ms) {
        Bench::print({.what = what,
                      .value = ms,
                      .unit = "ms",
                      .floorWhat = "one bare pass over the records",
                      .floor = passMs,
                      .valueTarget = 2});
    };
    sum("facturesEnRetardAvecEmail", overdueMs);
    sum("caEnRetard", lateMs);
    sum("caEnAttente + devisEnAttente", pendingMs);
    sum("factures", facturesMs);
    std::printf("  whole refresh over loopback (info): %.2f ms\n", refreshMs);
    return sink >= 0 ? 0 : 1;
}
