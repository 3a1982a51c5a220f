// The CRM's exchange formats on a customer file of 10,000 contacts:
//  - the floor: CsvTable reading the bytes of the CSV export into rows,
//    without building anything from them;
//  - the CSV export (text and UTF-8 bytes) and its re-import as the
//    application runs it: the file's bytes in base64 in the upload's frame
//    (the reading is the daemon's "crm.import"; the development daemon's,
//    every column read and the contacts created in fresh records, is shown
//    beside it without a target);
//  - the vCard export and its re-import as the import dialog runs it
//    (decoding, candidates, duplicates marked against the 10,000 contacts).
// Each target <= 100 ms. Medians of several runs after a warm-up. Not a
// test: run with `make bench`.

#include "bench_report.h"

#include "core/json.h"
#include "core/models/crm_contact.h"
#include "core/models/crm_import_candidate.h"
#include "core/platform/malloc_tuning.h"
#include "core/services/crm_csv.h"
#include "core/services/csv_table.h"
#include "core/services/vcard.h"
#include "crm_import.h"
#include "crm_records.h"
#include "sandbox_records.h"
#include "support/daemon_peer.h"
#include "ui/screens/crm/crm_import_export.h"

#include <QCoreApplication>

#include <cstdio>
#include <limits>
#include <string>

namespace {

constexpr int kContacts = 10000;
constexpr int kRuns = 15;

const char* const kFirst[] = {"Martin", "Hélène", "Claire", "Paul",   "Jean-Paul",
                              "Sophie", "Thomas", "Lucie",  "Émile",  "Nadia"};
const char* const kLast[] = {"Dupont", "Marchand", "Bernard", "Moreau", "Lefèvre",
                             "Garnier", "Girard",  "Perrin",  "Roux",   "Benali"};
const char* const kCompanies[] = {"", "SCI Les Tilleuls", "", "Boulangerie Moreau, Fils", "",
                                  "Hôtel du Parc", "Plomberie du Sud", "", "Atelier Roux", ""};

QList<CrmContact> contacts()
{
    QList<CrmContact> list;
    list.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i) {
        const std::string n = std::to_string(i);
        Json o{{"id", "ct_" + n},
               {"first_name", kFirst[i % 10]},
               {"last_name", std::string(kLast[(i / 10) % 10]) + " " + n},
               {"company", kCompanies[i % 10]},
               {"email", "contact" + n + "@exemple.fr"},
               {"phone", "06 12 " + std::to_string(10 + i % 90) + " " + std::to_string(10 + i % 89)},
               {"status", "client"},
               {"tags", Json::array({"chantier", "2026"})},
               {"notes", "Rappeler avant le devis n°" + n + ";\nvoir \"planning\""}};
        if (i % 3 == 0)
            o["next_followup_unix"] = 1772355600 + i * 3600;
        list << CrmContact::fromJson(o);
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    QCoreApplication app(argc, argv);
    const QList<CrmContact> all = contacts();
    const QByteArray csvBytes = CrmCsv::toCsv(all).toUtf8();
    const QByteArray vcfBytes = Vcard::toVcf(all).toUtf8();

    qsizetype sink = 0;
    const double floor = medianMs(
        [&] {
            sink += CsvTable::read(QString::fromUtf8(csvBytes),
                                   std::numeric_limits<qsizetype>::max())
                        .rows.size();
        },
        kRuns);
    const double csvOut = medianMs([&] { sink += CrmCsv::toCsv(all).toUtf8().size(); }, kRuns);
    // The application's share of a CSV re-import: the file's bytes made
    // into the upload's frame; the reading is the daemon's.
    const double csvUpload = medianMs(
        [&] {
            Json params = Json::object();
            params["filename"] = "contacts_crm.csv";
            params["content"] = csvBytes.toBase64().toStdString();
            params["encoding"] = "base64";
            sink += Json{{"method", "sandbox.upload_file"}, {"params", params}}.dump().size();
        },
        kRuns);
    DaemonPeer peer;
    const SandboxRecords sandbox(peer, false);
    const double csvDaemon = medianMs(
        [&] {
            CrmRecords records;
            CrmImport import(records, sandbox);
            sink += import.importCsv(csvBytes).value("imported", 0);
        },
        kRuns);
    const double vcfOut = medianMs([&] { sink += Vcard::toVcf(all).toUtf8().size(); }, kRuns);
    const double vcfIn = medianMs(
        [&] {
            sink += CrmImportExport::readCandidates(vcfBytes, CrmImportExport::Source::vcard, all)
                        .candidates.size();
        },
        kRuns);

    std::printf("CRM exchange formats, %d contacts (CSV %lld bytes, vCard %lld bytes):\n",
                kContacts, static_cast<long long>(csvBytes.size()),
                static_cast<long long>(vcfBytes.size()));
    const char* floorWhat = "CsvTable reading the CSV bytes";
    Bench::print({"CSV export", csvOut, "ms", floorWhat, floor, 0, 100});
    Bench::print({"CSV re-import, the upload's frame", csvUpload, "ms", floorWhat, floor, 0, 100});
    Bench::print({"CSV re-import, the development daemon's crm.import (all created; no target: not "
                  "the application)",
                  csvDaemon, "ms", floorWhat, floor, 0, 0});
    Bench::print({"vCard export", vcfOut, "ms", floorWhat, floor, 0, 100});
    Bench::print({"vCard re-import, duplicates marked", vcfIn, "ms", floorWhat, floor, 0, 100});
    return sink > 0 ? 0 : 1;
}
