#pragma once
// The development daemon's sandbox: files kept in memory for the run, seeded
// with a few French samples of every icon type (Markdown, JSON, CSV, a web
// page, word-processor and spreadsheet documents, a PDF, data, code, text
// and an image), and the "sandbox.*" methods over them.

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <vector>

class DaemonPeer;

class SandboxRecords {
public:
    struct File {
        QString path; // "folder/name" or "name"
        QByteArray bytes;
        qint64 modifiedUnix = 0;
    };

    // Installs the "sandbox.*" handlers on `peer`; `seeded` fills the samples.
    // The records must live as long as the peer answers.
    explicit SandboxRecords(DaemonPeer& peer, bool seeded = true);

    const std::vector<File>& files() const { return m_files; }
    // Adds a file, or replaces the one of that path.
    void put(const QString& path, const QByteArray& bytes, qint64 modifiedUnix);
    // The icon type the daemon lists for a name.
    static QString iconTypeFor(const QString& name);
    // A name the daemon accepts for a file of its own: no folder part, no "..".
    static bool isPlainName(const QString& name);
    // Files read back as text ("content"); the others go in base64.
    static bool isTextName(const QString& name);

private:
    void seed();
    File* find(const QString& path);
    Json entry(const File& file) const;

    std::vector<File> m_files;
};
