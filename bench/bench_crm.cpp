// The CRM holder on a large customer file: a "crm.list" reply of 10,000
// contacts, each with tags, an extra object and three logged exchanges.
//  - simdjson's parse of the reply text alone (the floor);
//  - reading it into the holder as its refresh does (its document, the
//    records read straight from it over the cores, search keys, the filtered
//    list model and the notification; target <= 30 ms and <= 3 x the
//    floor), and beside the reply parsed into a tree (JsonUtil::parse, the
//    JSON parse that builds every value; target <= 2 x);
//  - a search typed and erased one character at a time, and the status
//    filter and the sorts switched, each a call of the holder's setter with
//    the model following (target <= 5 ms per keystroke or change); floor: a
//    bare case-blind QString::contains of the query on the display names.
// Medians of several runs after a warm-up. Not a test: run with `make bench`.

#include "bench_report.h"
#include "json_floor.h"

#include "core/json_document.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/preferences.h"
#include "core/providers/crm_provider.h"
#include "core/providers/daemon_provider.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kContacts = 10000;
constexpr int kRuns = 15;

const char* const kFirst[] = {"Martin", "Hélène", "Claire", "Paul",   "Jean-Paul",
                              "Sophie", "Thomas", "Lucie",  "Émile",  "Nadia"};
const char* const kLast[] = {"Dupont", "Marchand", "Bernard", "Moreau", "Lefèvre",
                             "Garnier", "Girard",  "Perrin",  "Roux",   "Benali"};
const char* const kCompanies[] = {"", "SCI Les Tilleuls", "", "Boulangerie Moreau", "",
                                  "Hôtel du Parc", "Plomberie du Sud", "", "Atelier Roux", ""};
const char* const kStatuses[] = {"prospect", "client", "client", "partenaire", "inactif"};
const char* const kCategories[] = {"perso", "hebergement", "commerce", "artisan", "autre"};
const char* const kKinds[] = {"appel", "email", "rdv", "devis", "note"};

Json listReply(qint64 now)
{
    Json contacts = Json::array();
    for (int i = 0; i < kContacts; ++i) {
        const std::string n = std::to_string(i);
        Json interactions = Json::array();
        for (int k = 0; k < 3; ++k)
            interactions.push_back(
                Json{{"id", "int_" + n + "_" + std::to_string(k)},
                     {"kind", kKinds[(i + k) % 5]},
                     {"content", "Point sur le chantier, relance du devis n°" + n},
                     {"date_unix", now - qint64((i % 90) + k * 7) * 86400}});
        contacts.push_back(Json{
            {"id", "ct_" + n},
            {"first_name", kFirst[i % 10]},
            {"last_name", std::string(kLast[(i / 10) % 10]) + " " + n},
            {"company", kCompanies[i % 10]},
            {"email", "contact" + n + "@exemple.fr"},
            {"phone", "06 12 " + std::to_string(10 + i % 90) + " " + std::to_string(10 + i % 89)},
            {"status", kStatuses[i % 5]},
            {"type_relation", i % 3 ? "pro" : "perso"},
            {"categorie", kCategories[i % 5]},
            {"tags", Json::array({"chantier", i % 2 ? "vip" : "relance"})},
            {"notes", "Préfère être appelé après 18 h."},
            {"last_contact_unix", now - qint64(i % 90) * 86400},
            {"next_followup_unix", i % 4 ? Json(now + qint64(i % 30 - 10) * 86400) : Json()},
            {"interaction_count", 3},
            {"interactions", std::move(interactions)},
            {"extra", Json{{"siret", "83214567800019"}}},
            {"created_at_unix", now - 400 * 86400},
            {"updated_at_unix", now - 86400},
        });
    }
    return Json{{"id", "crm.list_1767225600000000"},
                {"status", "ok"},
                {"result", Json{{"contacts", std::move(contacts)}}}};
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Preferences::setFilePath(dir.filePath(QStringLiteral("preferences.ini")));

    const std::string text = listReply(QDateTime::currentSecsSinceEpoch()).dump();

    DaemonProvider link(nullptr); // never connected: the holder sends nothing
    CrmProvider crm(link);
    int notified = 0;
    QObject::connect(&crm, &CrmProvider::changed, [&] { ++notified; });

    const double simdjsonMs = simdjsonParseMs(text, kRuns);
    const double treeMs = medianMs(
        [&] {
            if (JsonUtil::parse(std::string_view(text)).size() != 3)
                std::abort();
        },
        kRuns);
    const double loadMs = medianMs(
        [&] {
            const JsonUtil::Document reply = JsonUtil::Document::parse(std::string_view(text));
            crm.applyListReply(reply);
        },
        kRuns);
    if (crm.contacts().size() != kContacts || crm.filteredModel()->count() != kContacts) {
        std::fprintf(stderr, "bench_crm: %lld contacts loaded\n",
                     qlonglong(crm.contacts().size()));
        return 1;
    }

    // A query typed and erased, then the filter and the sorts.
    const QString typed = QStringLiteral("dupont 1");
    std::vector<QString> steps;
    for (int i = 1; i <= typed.size(); ++i)
        steps.push_back(typed.left(i));
    for (int i = int(typed.size()) - 1; i >= 0; --i)
        steps.push_back(typed.left(i));
    const double perKeystrokeMs = medianMs(
                                      [&] {
                                          for (const QString& q : steps)
                                              crm.setSearch(q);
                                      },
                                      kRuns) /
                                  double(steps.size());
    // The status filter on and off, and the three sorts, over the whole list.
    const double perChangeMs = medianMs(
                                   [&] {
                                       crm.setFilterStatus(QStringLiteral("client"));
                                       crm.setSortOrder(QStringLiteral("followup"));
                                       crm.setSortOrder(QStringLiteral("last_contact"));
                                       crm.setFilterStatus(std::nullopt);
                                       crm.setSortOrder(QStringLiteral("name"));
                                   },
                                   kRuns) /
                               5;

    std::vector<QString> names;
    for (const CrmContact& c : crm.contacts())
        names.push_back(c.displayName());
    qsizetype sink = 0;
    const double bareMs = medianMs(
                              [&] {
                                  for (const QString& q : steps) {
                                      for (const QString& name : names)
                                          sink += name.contains(q, Qt::CaseInsensitive);
                                  }
                              },
                              kRuns) /
                          double(steps.size());

    std::printf("bench_crm: \"crm.list\" of %d contacts x 3 exchanges, %.1f MB of JSON (%d "
                "notifications)\n",
                kContacts, double(text.size()) / 1e6, notified);
    Bench::print({.what = "read into the holder and its list model",
                  .value = loadMs,
                  .unit = "ms",
                  .floorWhat = "simdjson's parse of the same bytes",
                  .floor = simdjsonMs,
                  .ratioTarget = 3,
                  .valueTarget = 30});
    Bench::print({.what = "the same, beside the reply parsed into a tree",
                  .value = loadMs,
                  .unit = "ms",
                  .floorWhat = "JsonUtil::parse of the same bytes",
                  .floor = treeMs,
                  .ratioTarget = 2});
    Bench::print({.what = "one keystroke of the search",
                  .value = perKeystrokeMs,
                  .unit = "ms",
                  .floorWhat = "bare case-blind contains() on the display names",
                  .floor = bareMs,
                  .valueTarget = 5});
    Bench::print({.what = "one change of the status filter or the sort",
                  .value = perChangeMs,
                  .unit = "ms",
                  .floorWhat = "bare case-blind contains() on the display names",
                  .floor = bareMs,
                  .valueTarget = 5});
    return sink >= 0 ? 0 : 1;
}
