#pragma once
// The assistant's sandbox of files on the daemon: the file list with its
// loading flag and last failure, the count of files announced since the user
// last opened the sandbox screen, and every "sandbox.*" method of the daemon
// for all its callers (the sandbox screen, the chat, the quote from a
// photograph, the CRM import). The daemon announces each file it writes with
// a pushed "sandbox.file_changed" event; this holder is the link's receiver.
//
// The list and the count belong to the signed-in account: a sign-out or
// another account clears them, and a load answered for the previous account
// is dropped.

#include "core/json.h"
#include "core/models/sandbox_file.h"
#include "core/providers/account_watch.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

class DaemonProvider;

// What "sandbox.read_file" gave: the base64 text of the bytes, or the text.
struct SandboxFileContent {
    QString base64; // non-empty when the daemon sent the bytes in base64
    QString text;   // otherwise the file's text ("" when the reply had none)

    bool isBase64() const { return !base64.isEmpty(); }
    // The file's bytes: the base64 decoded, else the text in UTF-8. Throws
    // RequestError (general) for base64 that does not decode.
    QByteArray bytes() const;
};

// One move of "sandbox.reorganize": a root file's name into a folder.
struct SandboxMove {
    QString from; // the file's name
    QString to;   // the folder, "/" and the file's name
    bool operator==(const SandboxMove&) const = default;
};

class SandboxProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY changed)
    Q_PROPERTY(int unseenCount READ unseenCount NOTIFY changed)
public:
    static constexpr std::chrono::seconds kPreviewReadTimeout{15};
    static constexpr std::chrono::seconds kDownloadReadTimeout{30};
    static constexpr std::chrono::seconds kUploadTimeout{30};
    static constexpr std::chrono::seconds kReorganizeTimeout{30};

    explicit SandboxProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~SandboxProvider() override;

    // A copy, made at each call, in the holder's order.
    QList<SandboxFile> files() const { return m_files; }
    bool hasFiles() const { return !m_files.isEmpty(); }
    bool isLoading() const { return m_loadsInFlight > 0; }
    const std::optional<QString>& error() const { return m_error; }
    bool hasError() const { return m_error.has_value(); }
    int unseenCount() const { return m_unseenCount; }
    // The daemon link's connected state, for callers that test it first.
    bool isLinkConnected() const;

    // Lists the files again. Never fails: a failure is kept as the error text.
    QCoro::Task<> loadFiles();
    // For QML: starts loadFiles() without waiting.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void markAllSeen();

    // The link's receiver of sandbox events (the whole event object). A
    // payload of the wrong shape throws ReplyShape::Error, which the link
    // logs; nothing changes then.
    void _handleFileEvent(const Json& event);

    // True when the daemon deleted the file; every entry of that path goes.
    QCoro::Task<bool> deleteFile(const QString& path);
    // Asks the daemon to open a file (a path or a name) on the desktop.
    // Throws RequestError ("Daemon non connecté." offline).
    QCoro::Task<> openFile(const QString& nameOrPath);
    // The content of a file. Throws RequestError; a reply of the wrong shape
    // is a general error too.
    QCoro::Task<SandboxFileContent> readFile(const QString& path,
                                             std::chrono::milliseconds timeout);
    // Stores a file in the sandbox under `filename`; `encoding` is "base64"
    // or "text". Throws RequestError.
    QCoro::Task<> uploadFile(const QString& filename, const QString& content,
                             const QString& encoding, std::chrono::milliseconds timeout);
    // Moves root files into folders; the daemon's message, or
    // "Réorganisation terminée." when it gave none. Throws RequestError.
    QCoro::Task<QString> reorganize(const std::vector<SandboxMove>& moves);

Q_SIGNALS:
    void changed();

private:
    QString errorText() const { return m_error.value_or(QString()); }
    void onAccountChanged();

    DaemonProvider& m_daemon;
    QList<SandboxFile> m_files;
    int m_loadsInFlight = 0;
    std::optional<QString> m_error;
    int m_unseenCount = 0;
    // A count of clears: a load that started before a clear drops its reply.
    quint64 m_generation = 0;
    AccountWatch m_account;
};
