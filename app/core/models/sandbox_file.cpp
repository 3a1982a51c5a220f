/*
 * Builds sandbox file records from listing entries or push events, and derives what a view shows
 * of them: folder, local time, icon type and readable size. Both builders share the same readers
 * for size and time, and throw ReplyShape::Error on a member of the wrong kind. They differ in
 * where the path and the icon type come from.
 */
#include "sandbox_file.h"

#include "core/models/wire_read.h"
#include "core/models/reply_shape.h"

#include <QHash>

#include <limits>

namespace {

// A whole-number member (truncated toward zero); absent or null gives 0.
// Another kind, or a number out of range, throws ReplyShape::Error.
qint64 sizeOf(const Json& object)
{
    // Both builders read the name through ReplyShape::text first, which has already thrown if the
    // entry is not an object.
    const auto it = object.find("size_bytes");
    if (it == object.end() || it->is_null())
        return 0;
    return WireRead::integer(*it, "size_bytes", 0, std::numeric_limits<qint64>::max());
}

// Absent or null gives 0, which lastModified() turns into the start of 1970 in UTC, shown in local
// time.
qint64 modifiedOf(const Json& object)
{
    const auto it = object.find("last_modified");
    if (it == object.end() || it->is_null())
        return 0;
    return WireRead::unixSeconds(*it, "last_modified");
}

// `tenths` / 10 with one decimal, e.g. 15 → "1.5".
QString oneDecimal(qint64 tenths)
{
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

// size / unit in tenths, the nearest one, halves upward.
qint64 tenthsOf(qint64 size, qint64 unit)
{
    // Adding half the unit before dividing rounds to the nearest: 1536 bytes in Ko give (15360 +
    // 512) / 1024 = 15, shown as "1.5". The 128-bit type keeps size * 10 from overflowing for very
    // large sizes.
    const auto scaled = static_cast<unsigned __int128>(size) * 10 + unit / 2;
    return qint64(scaled / static_cast<unsigned __int128>(unit));
}

} // namespace

SandboxFile::SandboxFile(QString name, QString path, qint64 sizeBytes, qint64 lastModifiedUnix,
                         QString iconType)
    : m_name(std::move(name)), m_path(std::move(path)), m_sizeBytes(sizeBytes),
      m_lastModifiedUnix(lastModifiedUnix), m_iconType(std::move(iconType))
{
}

SandboxFile SandboxFile::fromJson(const Json& entry)
{
    const QString name = ReplyShape::text(entry, "name", QStringLiteral("fichier"));
    // Only an absent or null path falls back to the name: an empty one
    // stays empty (the file then lies at the root).
    const QString path = ReplyShape::text(entry, "path", name);
    const qint64 size = sizeOf(entry);
    const qint64 modified = modifiedOf(entry);
    const QString iconType = ReplyShape::text(entry, "icon_type", QStringLiteral("text"));
    return {name, path, size, modified, iconType};
}

SandboxFile SandboxFile::fromPushEvent(const Json& payload)
{
    const QString name = ReplyShape::text(payload, "name", QStringLiteral("fichier"));
    const qint64 size = sizeOf(payload);
    const qint64 modified = modifiedOf(payload);
    // The name also serves as the path, and the icon type follows from the extension because no
    // icon_type is read from the payload.
    return {name, name, size, modified, _iconTypeFromExt(extensionOf(name))};
}

QString SandboxFile::extensionOf(const QString& name)
{
    // Only the part after the last dot counts: "a.tar.GZ" gives "gz". A name without a dot gives
    // an empty extension, which maps to "text".
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString SandboxFile::_iconTypeFromExt(const QString& extension)
{
    // Keys must be lower case, as extensionOf() lowers what it returns.
    static const QHash<QString, QString> types{
        {QStringLiteral("html"), QStringLiteral("html")},
        {QStringLiteral("htm"), QStringLiteral("html")},
        {QStringLiteral("json"), QStringLiteral("json")},
        {QStringLiteral("md"), QStringLiteral("markdown")},
        {QStringLiteral("markdown"), QStringLiteral("markdown")},
        {QStringLiteral("csv"), QStringLiteral("csv")},
        {QStringLiteral("docx"), QStringLiteral("word")},
        {QStringLiteral("xlsx"), QStringLiteral("excel")},
        {QStringLiteral("pdf"), QStringLiteral("pdf")},
        {QStringLiteral("py"), QStringLiteral("code")},
        {QStringLiteral("rs"), QStringLiteral("code")},
        {QStringLiteral("js"), QStringLiteral("code")},
        {QStringLiteral("ts"), QStringLiteral("code")},
        {QStringLiteral("sh"), QStringLiteral("code")},
    };
    return types.value(extension, QStringLiteral("text"));
}

std::optional<QString> SandboxFile::folder() const
{
    // "a/b.txt" gives "a" and "/b.txt" gives an empty text, while "b.txt" gives none.
    const qsizetype slash = m_path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    return m_path.left(slash);
}

QDateTime SandboxFile::lastModified() const
{
    return QDateTime::fromSecsSinceEpoch(m_lastModifiedUnix).toLocalTime();
}

// The unit is chosen before rounding, so 1048575 bytes read "1024.0 Ko" and 1048576 read "1.0 Mo".
// Mo is the largest unit, so one gibibyte reads "1024.0 Mo".
QString SandboxFile::readableSizeOf(qint64 bytes)
{
    constexpr qint64 kKibi = 1024;
    constexpr qint64 kMebi = 1024 * 1024;
    if (bytes < kKibi)
        return QStringLiteral("%1 o").arg(bytes);
    if (bytes < kMebi)
        return oneDecimal(tenthsOf(bytes, kKibi)) + QStringLiteral(" Ko");
    return oneDecimal(tenthsOf(bytes, kMebi)) + QStringLiteral(" Mo");
}
