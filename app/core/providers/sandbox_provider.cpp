/*
 * Mirrors the daemon's sandbox files in m_files and wraps the requests that read, add, move, open
 * or delete them. The mirror changes in three ways: loadFiles replaces it, a pushed event adds or
 * updates one file, and deleteFile removes a path. An account change clears it and raises
 * m_generation, by which a waiting load recognises that its reply is outdated. loadFiles turns
 * failures into m_error and deleteFile into false, while the other requests throw to their caller.
 */
#include "sandbox_provider.h"

#include "core/log.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"
#include "core/services/notification_service.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kOffline = QStringLiteral("Daemon non connecté.");

// A reply the daemon should not have sent: logged with its detail, and a
// general failure with a plain message for the screens.
RequestError malformed(const QString& method, const std::exception& e)
{
    Log::line(
        u"SandboxProvider",
        QStringLiteral("Réponse inattendue de %1 : %2").arg(method, QString::fromUtf8(e.what())));
    return RequestError::general(QStringLiteral("Réponse invalide du daemon pour %1").arg(method));
}

// The "name" key also carries paths: deleteFile passes a path, and openFile either form.
Json nameParams(const QString& name)
{
    Json params = Json::object();
    params["name"] = toStd(name);
    return params;
}

} // namespace

QByteArray SandboxFileContent::bytes() const
{
    if (!isBase64())
        return text.toUtf8();
    // The abort option makes the decoder refuse bad input instead of skipping the characters it
    // does not know. "QUJD" gives the three bytes "ABC".
    auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns characters beyond Latin-1 into "?", which the decoder refuses.
    if (!decoded)
        throw RequestError::general(QStringLiteral("Contenu base64 invalide"));
    return *decoded;
}

SandboxProvider::SandboxProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon), m_account(this, [this] { onAccountChanged(); })
{
    // The link has a single receiver, so this assignment replaces any earlier one. Two holders on
    // the same link would not both get events.
    m_daemon.onSandboxFileEvent = [this](const Json& event) { _handleFileEvent(event); };
}

SandboxProvider::~SandboxProvider()
{
    // The link outlives this holder: it must not call into a destroyed one.
    m_daemon.onSandboxFileEvent = nullptr;
}

void SandboxProvider::onAccountChanged()
{
    // m_loadsInFlight is left alone here: loads still waiting each lower it when they resume, and
    // a reset would take it below zero.
    ++m_generation;
    // Another account's files must not show, nor its count of new files.
    m_files.clear();
    m_unseenCount = 0;
    m_error.reset();
    Q_EMIT changed();
}

bool SandboxProvider::isLinkConnected() const
{
    return m_daemon.isConnected();
}

void SandboxProvider::reload()
{
    loadFiles();
}

QCoro::Task<> SandboxProvider::loadFiles()
{
    if (!m_daemon.isConnected()) {
        // The files already listed stay in place; only the error text is set.
        m_error = kOffline;
        Q_EMIT changed();
        co_return;
    }
    QPointer<SandboxProvider> self(this);
    const quint64 generation = m_generation;
    // A count rather than a flag, because loads can overlap: with two running, the first to end
    // brings it from 2 to 1 and isLoading stays true.
    ++m_loadsInFlight;
    m_error.reset();
    Q_EMIT changed();

    // Exactly one of these two is set when the reply has been handled: the list, or the message
    // that explains its absence.
    std::optional<QList<SandboxFile>> listed;
    std::optional<QString> failure;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.list"), Json::object());
        try {
            QList<SandboxFile> files;
            for (const Json& entry : ReplyShape::list(ReplyShape::result(reply), "files")) {
                // An entry that is not an object is skipped and does not fail the whole list.
                if (entry.is_object())
                    files << SandboxFile::fromJson(entry);
            }
            listed = std::move(files);
        } catch (const ReplyShape::Error& e) {
            failure = malformed(QStringLiteral("sandbox.list"), e).message();
        }
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    if (!self)
        co_return;
    // Lowered before the generation test, since an outdated load must also stop counting as
    // loading.
    --m_loadsInFlight;
    // A load started at generation 3 that resumes at 4 belongs to the previous account, so neither
    // its files nor its error is kept.
    if (generation == m_generation) {
        if (listed) {
            m_files = std::move(*listed);
            m_error.reset();
        } else {
            m_error = failure;
        }
    }
    Q_EMIT changed();
}

void SandboxProvider::markAllSeen()
{
    m_unseenCount = 0;
    Q_EMIT changed();
}

void SandboxProvider::_handleFileEvent(const Json& event)
{
    if (!event.is_object() ||
        JsonUtil::textOr(event, "event_type") != QLatin1String("sandbox.file_changed"))
        return;
    const auto payload = event.find("payload");
    // Static so that the reference below has a lasting object to bind to when the payload is
    // absent or null; such an event goes on as an empty object.
    static const Json empty = Json::object();
    const Json& object = (payload == event.end() || payload->is_null()) ? empty : *payload;
    if (!object.is_object())
        throw ReplyShape::Error(std::string("\"payload\" is ") + object.type_name() +
                                ", expected object");
    // Parsed before anything is changed, so an exception leaves the list and the count as they
    // were.
    const SandboxFile file = SandboxFile::fromPushEvent(object);

    // Matched by path: a file of the same name in a folder is another file.
    const auto same = std::find_if(m_files.begin(), m_files.end(),
                                   [&](const SandboxFile& f) { return f.path() == file.path(); });
    // Only a path not yet listed raises the count and shows a notification. A rewrite of a known
    // file replaces its entry quietly.
    if (same == m_files.end()) {
        m_files.prepend(file);
        ++m_unseenCount;
        NotificationService::showFileSaved(file.name());
    } else {
        *same = file;
    }
    // Newest first. The sort is stable and a new file was prepended, so with times 200 and 100
    // listed, a new file at 200 stays ahead of the older 200. loadFiles does not sort: its order
    // is the daemon's until an event arrives.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const SandboxFile& a, const SandboxFile& b) {
                         return a.lastModifiedUnix() > b.lastModifiedUnix();
                     });
    Q_EMIT changed();
}

QCoro::Task<bool> SandboxProvider::deleteFile(const QString& path)
{
    // Copied because the name is needed after the wait, when the caller's string may be gone; it
    // could even belong to an entry of m_files.
    const QString target = path;
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<SandboxProvider> self(this);
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.delete_file"), nameParams(target));
    } catch (const std::exception& e) {
        Log::line(u"SandboxProvider", QStringLiteral("Suppression de %1 en échec : %2")
                                          .arg(target, RequestError::messageOf(e)));
        co_return false;
    }
    if (!self)
        co_return true;
    m_files.removeIf([&](const SandboxFile& f) { return f.path() == target; });
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> SandboxProvider::openFile(const QString& nameOrPath)
{
    const QString target = nameOrPath;
    if (!m_daemon.isConnected())
        throw RequestError::general(kOffline);
    // Nothing is caught here, so a failed request reaches whoever awaits the task.
    co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.open_file"), nameParams(target));
}

QCoro::Task<SandboxFileContent> SandboxProvider::readFile(const QString& path,
                                                          std::chrono::milliseconds timeout)
{
    Json params = Json::object();
    params["path"] = toStd(path);
    const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.read_file"),
                                                        std::move(params), timeout);
    try {
        const Json& result = ReplyShape::result(reply);
        SandboxFileContent content;
        // The order of preference is "content_b64", "content", then "text". A "content" that is
        // present but empty still wins: with "content" as "" and "text" as "abc", the result is
        // "".
        content.base64 = ReplyShape::text(result, "content_b64");
        if (!content.isBase64()) {
            const bool hasContent = result.contains("content") && !result["content"].is_null();
            content.text =
                hasContent ? ReplyShape::text(result, "content") : ReplyShape::text(result, "text");
        }
        co_return content;
    } catch (const ReplyShape::Error& e) {
        // Turned into a RequestError so that callers handle one kind of failure for a bad reply
        // and a failed request.
        throw malformed(QStringLiteral("sandbox.read_file"), e);
    }
}

QCoro::Task<> SandboxProvider::uploadFile(const QString& filename, const QString& content,
                                          const QString& encoding,
                                          std::chrono::milliseconds timeout)
{
    Json params = Json::object();
    params["filename"] = toStd(filename);
    params["content"] = toStd(content);
    // Sent as given: the caller must have encoded content to match.
    params["encoding"] = toStd(encoding);
    co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.upload_file"), std::move(params),
                                     timeout);
}

// m_files is not touched, so the moved files keep their old paths there until a load or an event
// brings the new ones.
QCoro::Task<QString> SandboxProvider::reorganize(const std::vector<SandboxMove>& moves)
{
    Json list = Json::array();
    for (const SandboxMove& move : moves) {
        Json entry = Json::object();
        entry["from"] = toStd(move.from);
        entry["to"] = toStd(move.to);
        list.push_back(std::move(entry));
    }
    Json params = Json::object();
    params["moves"] = std::move(list);
    const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("sandbox.reorganize"),
                                                        std::move(params), kReorganizeTimeout);
    try {
        const QString message = ReplyShape::text(ReplyShape::result(reply), "message");
        co_return message.isEmpty() ? QStringLiteral("Réorganisation terminée.") : message;
    } catch (const ReplyShape::Error& e) {
        throw malformed(QStringLiteral("sandbox.reorganize"), e);
    }
}
