/*
 * Answers the export and deletion requests for personal data. An export calls the sources in their
 * given order, turns each result into indented JSON and packs the files into one archive, sent
 * inside the reply.
 */
#include "privacy_records.h"

#include "sample_files.h"
#include "support/daemon_peer.h"

#include <QDate>

namespace {

const char* const kReadme =
    "Export de vos données QUORVAL (serveur de développement)\n"
    "\n"
    "Chaque fichier JSON reprend une famille de données telle que le serveur la détient :\n"
    "contacts du CRM, devis, factures et avoirs, mouvements de trésorerie, profil.\n";

} // namespace

PrivacyRecords::PrivacyRecords(std::vector<Source> sources) : m_sources(std::move(sources)) {}

QByteArray PrivacyRecords::zipStored(const std::vector<std::pair<QString, QByteArray>>& files)
{
    return SampleFiles::zip(files);
}

// The sources are called afresh each time, so two exports in one run can differ. The README comes
// first in the archive.
QByteArray PrivacyRecords::archive() const
{
    std::vector<std::pair<QString, QByteArray>> files;
    files.emplace_back(QStringLiteral("LISEZMOI.txt"), QByteArray(kReadme));
    for (const Source& source : m_sources)
        files.emplace_back(source.fileName, QByteArray::fromStdString(source.content().dump(2)));
    return zipStored(files);
}

void PrivacyRecords::install(DaemonPeer& peer)
{
    peer.setHandler(QStringLiteral("privacy.export"), [this](const Json& request) -> std::optional<Json> {
        const QByteArray zip = archive();
        const QString name =
            QStringLiteral("export_quorval_%1.zip").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        // JSON text cannot carry raw bytes, hence the base64, which makes the content about a
        // third larger.
        return DaemonPeer::okReply(request, Json{{"filename", name.toStdString()},
                                                 {"content_b64", zip.toBase64().toStdString()},
                                                 {"too_large", false}});
    });
    peer.setHandler(QStringLiteral("privacy.delete_data"), [this](const Json& request) -> std::optional<Json> {
        // Only this counter changes; the sources are not touched, and a later export still holds
        // their data.
        ++m_deletions;
        return DaemonPeer::okReply(request, Json{{"deleted", true}});
    });
}
