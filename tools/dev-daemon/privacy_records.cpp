#include "privacy_records.h"

#include "support/daemon_peer.h"

#include <QDate>
#include <QtEndian>
#include <array>

namespace {

std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

const char* const kReadme =
    "Export de vos données QUORVAL (serveur de développement)\n"
    "\n"
    "Chaque fichier JSON reprend une famille de données telle que le serveur la détient :\n"
    "contacts du CRM, devis, factures et avoirs, mouvements de trésorerie, profil.\n";

} // namespace

PrivacyRecords::PrivacyRecords(std::vector<Source> sources) : m_sources(std::move(sources)) {}

QByteArray PrivacyRecords::zipStored(const std::vector<std::pair<QString, QByteArray>>& files)
{
    QByteArray out;
    QByteArray central;
    // 1 January 2026, 00:00 in DOS form: the archive's files carry one date.
    const quint16 dosTime = 0;
    const quint16 dosDate = quint16(((2026 - 1980) << 9) | (1 << 5) | 1);
    for (const auto& [name, content] : files) {
        const QByteArray utf8Name = name.toUtf8();
        const quint32 crc = crc32(content);
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);      // version needed
        put16(out, 0x0800);  // names in UTF-8
        put16(out, 0);       // stored
        put16(out, dosTime);
        put16(out, dosDate);
        put32(out, crc);
        put32(out, quint32(content.size()));
        put32(out, quint32(content.size()));
        put16(out, quint16(utf8Name.size()));
        put16(out, 0);
        out += utf8Name;
        out += content;

        put32(central, 0x02014b50);
        put16(central, 20); // made by
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, dosTime);
        put16(central, dosDate);
        put32(central, crc);
        put32(central, quint32(content.size()));
        put32(central, quint32(content.size()));
        put16(central, quint16(utf8Name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += utf8Name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(files.size()));
    put16(out, quint16(files.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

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
        return DaemonPeer::okReply(request, Json{{"filename", name.toStdString()},
                                                 {"content_b64", zip.toBase64().toStdString()},
                                                 {"too_large", false}});
    });
    peer.setHandler(QStringLiteral("privacy.delete_data"), [this](const Json& request) -> std::optional<Json> {
        ++m_deletions;
        return DaemonPeer::okReply(request, Json{{"deleted", true}});
    });
}
