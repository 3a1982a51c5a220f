// The treasury screen on a large ledger: 20,000 entries over five years,
// loaded by TresorerieProvider from a peer over loopback. Measured in the
// screen's own C++ code: a month shown after a chevron (its entries picked
// from the whole ledger, the three lists replaced, the month's totals, the
// analysis recomputed and the rows of a screenful read as a view reads
// them; target <= 16 ms), and the analysis tab alone (the six months and
// the month's categories; target <= 50 ms). Floor of both: summing the same
// entries in a plain loop. And the "tresorerie.list" reply read into the
// holder as its refresh reads it (its document, the entries and totals read
// straight from it, the notification and the screen's models rebuilt;
// target <= 3 x the floor, simdjson's parse of the same bytes). Not a test:
// run with `make bench`.

#include "bench_report.h"
#include "json_floor.h"

#include "core/json_document.h"
#include "core/release_off_thread.h"
#include "core/models/wire_read.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "support/daemon_peer.h"
#include "ui/screens/treasury/tresorerie_screen_state.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

constexpr int kEntries = 20000;
constexpr int kDays = 5 * 365;
constexpr int kShownRows = 12;

Json ledgerOf(qint64 now)
{
    const char* const in[] = {"prestation", "vente", "remboursement", "subvention", "autre"};
    const char* const out[] = {"loyer",  "salaires",    "charges",     "matériel", "marketing",
                               "banque", "fournitures", "déplacement", "autre"};
    Json entries = Json::array();
    double total[2] = {0, 0};
    for (int i = 0; i < kEntries; ++i) {
        const bool entree = i % 3 == 0;
        const double montant = 20 + (i * 37 % 2000) + (i % 100) / 100.0;
        total[entree ? 0 : 1] += montant;
        // Spread over the five years, newest first, as the daemon sends them.
        const qint64 date = now - qint64(i) * kDays * 86400 / kEntries;
        entries.push_back(Json{{"id", "tr_" + std::to_string(i)},
                               {"type_flux", entree ? "entree" : "sortie"},
                               {"montant", montant},
                               {"libelle", "Mouvement n°" + std::to_string(i)},
                               {"categorie", entree ? in[i % 5] : out[i % 9]},
                               {"date_unix", date},
                               {"document_id", nullptr},
                               {"notes", i % 4 ? "" : "Réglé par virement"},
                               {"created_at_unix", date},
                               {"updated_at_unix", date}});
    }
    return Json{{"entries", std::move(entries)},
                {"total_entrees", total[0]},
                {"total_sorties", total[1]},
                {"solde", total[0] - total[1]},
                {"count", kEntries}};
}

QCoro::Task<> load(DaemonProvider& link, TresorerieProvider& ledger, int& rc)
{
    co_await link.connect();
    if (link.isConnected())
        co_await ledger.refresh();
    if (ledger.entries().size() != kEntries) {
        std::fprintf(stderr, "bench_tresorerie: %lld entries loaded\n",
                     qlonglong(ledger.entries().size()));
        rc = 1;
    }
    QCoreApplication::exit(rc);
}

// What a list view asks of the first rows it shows.
int readShownRows(TresorerieEntryListModel& model)
{
    int n = 0;
    const QHash<int, QByteArray> roles = model.roleNames();
    for (int row = 0; row < std::min(kShownRows, model.rowCount()); ++row)
        for (auto it = roles.begin(); it != roles.end(); ++it)
            n += model.data(model.index(row), it.key()).isValid() ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json result = ledgerOf(now);

    QThread peerThread;
    auto* peer = new DaemonPeer;
    peer->moveToThread(&peerThread);
    peerThread.start();
    QMetaObject::invokeMethod(
        peer,
        [&] {
            peer->listen();
            peer->replyOk(QStringLiteral("tresorerie.list"), result);
        },
        Qt::BlockingQueuedConnection);
    Preferences::instance().setString(QStringLiteral("daemon_host"), QStringLiteral("127.0.0.1"));
    Preferences::instance().setInt(QStringLiteral("daemon_port"), peer->port());
    Preferences::instance().setBool(QStringLiteral("daemon_use_tls"), false);

    DaemonProvider link(nullptr);
    TresorerieProvider ledger(link);
    int rc = 0;
    QMetaObject::invokeMethod(&app, [&] { load(link, ledger, rc); }, Qt::QueuedConnection);
    rc = app.exec();
    QMetaObject::invokeMethod(peer, [peer] { delete peer; }, Qt::BlockingQueuedConnection);
    peerThread.quit();
    peerThread.wait();
    if (rc != 0)
        return rc;
    ledger.dispose();

    TresorerieScreenState screen(ledger);
    int sink = 0;
    // Back two years one month at a time, then forward again.
    std::vector<double> monthMs;
    for (int round = 0; round < 2; ++round) {
        for (int step = 0; step < 48; ++step) {
            QElapsedTimer t;
            t.start();
            if (step < 24)
                screen.prevMonth();
            else
                screen.nextMonth();
            sink += readShownRows(*screen.allEntries());
            if (round > 0)
                monthMs.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const QDate month = screen.month().addMonths(-7);
    const QDate today = QDate::currentDate();
    const double analysisMs = medianMs(
        [&] { screen.analysis()->update(ledger.entries(), month, today, QTimeZone::systemTimeZone()); }, 15);
    double sum = 0;
    const double floorMs = medianMs(
        [&] {
            for (const TresorerieEntry& e : ledger.entries())
                sum += e.isEntree() ? e.montant() : -e.montant();
        },
        15);

    // The list reply read as the holder's refresh reads it, with the screen
    // rebuilding its models at the notification.
    const std::string text =
        Json{{"id", "tresorerie.list_1767225600000000"}, {"status", "ok"}, {"result", result}}
            .dump();
    const double simdjsonMs = simdjsonParseMs(text, 15);
    qsizetype readEntries = 0;
    QList<TresorerieEntry> entries;
    const double listMs = medianMs(
        [&] {
            const JsonUtil::Document reply = JsonUtil::Document::parse(std::string_view(text));
            // The list it replaces let go as the holder lets it go.
            releaseOffThread(std::exchange(entries, TresorerieProvider::entriesOfReply(reply)));
            const TresorerieStats stats =
                TresorerieStats::fromElement(ReplyShape::result(reply.root()));
            readEntries = entries.size() + (stats.count() > 0 ? 0 : 1);
            Q_EMIT ledger.changed();
        },
        15);

    std::sort(monthMs.begin(), monthMs.end());
    std::printf("bench_tresorerie: %d entries over five years, %zu months shown (%d rows, %s)\n",
                kEntries, monthMs.size(), screen.allEntries()->count(),
                sum != 0 && sink > 0 ? "read" : "none");
    Bench::print({.what = "a month shown after the chevron, median",
                  .value = median(monthMs),
                  .unit = "ms",
                  .floorWhat = "the same entries summed in a plain loop",
                  .floor = floorMs,
                  .valueTarget = 16});
    std::printf("  worst %.2f ms\n", monthMs.back());
    Bench::print({.what = "the analysis tab",
                  .value = analysisMs,
                  .unit = "ms",
                  .floorWhat = "the same entries summed in a plain loop",
                  .floor = floorMs,
                  .valueTarget = 50});
    std::printf("  \"tresorerie.list\" of %lld entries, %.1f MB of JSON\n", qlonglong(readEntries),
                double(text.size()) / 1e6);
    Bench::print({.what = "the list read into the holder and the screen's models",
                  .value = listMs,
                  .unit = "ms",
                  .floorWhat = "simdjson's parse of the same bytes",
                  .floor = simdjsonMs,
                  .ratioTarget = 3});
    return 0;
}
