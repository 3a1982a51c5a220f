#pragma once
// One file of the assistant's sandbox, as the daemon lists it or announces it
// in a pushed "sandbox.file_changed" event. An immutable value.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

class SandboxFile {
public:
    SandboxFile() = default;
    SandboxFile(QString name, QString path, qint64 sizeBytes, qint64 lastModifiedUnix,
                QString iconType);

    // From an entry of "sandbox.list". Absent or null members take their
    // defaults; a member of another type throws ReplyShape::Error.
    static SandboxFile fromJson(const Json& entry);
    // From the payload of a pushed event: the path is the name, and the icon
    // type comes from the name's extension. Throws like fromJson.
    static SandboxFile fromPushEvent(const Json& payload);

    // The text after the last "." of `name`, lower-cased; empty without a ".".
    static QString extensionOf(const QString& name);
    static QString _iconTypeFromExt(const QString& extension);

    const QString& name() const { return m_name; }
    const QString& path() const { return m_path; }
    qint64 sizeBytes() const { return m_sizeBytes; }
    qint64 lastModifiedUnix() const { return m_lastModifiedUnix; }
    const QString& iconType() const { return m_iconType; }

    // The path before its last "/"; none at the root.
    std::optional<QString> folder() const;
    QDateTime lastModified() const;
    // "512 o", "1.5 Ko", "2.0 Mo": one decimal, halves upward, a point.
    QString readableSize() const { return readableSizeOf(m_sizeBytes); }
    static QString readableSizeOf(qint64 bytes);

    bool operator==(const SandboxFile&) const = default;

private:
    QString m_name = QStringLiteral("fichier");
    QString m_path = QStringLiteral("fichier");
    qint64 m_sizeBytes = 0;
    qint64 m_lastModifiedUnix = 0;
    QString m_iconType = QStringLiteral("text");
};
