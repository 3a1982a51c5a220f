/*
 * Keeps an account's stored documents in memory and turns user actions into daemon requests. Loads
 * go through m_list, which calls _listOnce; additions and changes go through _documentOperation,
 * which sends the request and then waits for a reload, while a deletion edits the list directly. A
 * coroutine that touches the object after a wait first tests a QPointer, and the daemon requests
 * also compare the account epoch noted when they began. A request that throws for the current
 * account leaves its message in m_error, and the changed signal tells QML to read the properties
 * again.
 */
#include "coffre_provider.h"

#include "core/json_document.h"
#include "core/models/wire_read.h"
#include "core/log.h"
#include "core/models/list_read.h"
#include "core/models/reply_shape.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/providers/daemon_provider.h"
#include "core/release_off_thread.h"
#include "core/request_error.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

namespace {

// Enough lines to show what is wrong with a list without flooding the log.
constexpr int kSkippedLogged = 5;

void logLine(const QString& text)
{
    Log::line(u"CoffreProvider", text);
}

// simdjson hands back an error code for a missing key or an element that is no object, so a
// malformed record still gets a label instead of a second failure inside the logging.
QString idForLog(const JsonElement& element)
{
    JsonElement id;
    if (element["id"].get(id) == simdjson::SUCCESS)
        if (const auto text = JsonUtil::textOf(id))
            return Log::excerpt(JsonUtil::qstring(*text), 40);
    return QStringLiteral("sans id");
}

// Same label for the other JSON type. The type tests come first because get<std::string>() throws
// on a value that is not a string.
QString idForLog(const Json& element)
{
    if (element.is_object())
        if (const auto it = element.find("id"); it != element.end() && it->is_string())
            return Log::excerpt(fromStd(it->get<std::string>()), 40);
    return QStringLiteral("sans id");
}

// Starting from Json::array() matters for an empty list: it is sent as [], where a default Json
// would be null.
Json tagsJson(const QStringList& tags)
{
    Json out = Json::array();
    for (const QString& tag : tags)
        out.push_back(toStd(tag));
    return out;
}

} // namespace

// The callbacks give m_list its loader, its emptiness test, its way to empty the list and its
// notification. They use m_documents through `this`; m_list is declared last in the class, so it
// is built after the members they use and destroyed before them.
CoffreProvider::CoffreProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon), m_list(this, daemon,
                                                {[this](quint64 epoch) { return _listOnce(epoch); },
                                                 [this] { return m_documents.isEmpty(); },
                                                 [this] { m_documents.clear(); },
                                                 [this](bool) { Q_EMIT changed(); }})
{
}

CoffreProvider::~CoffreProvider() = default;

void CoffreProvider::dispose()
{
    m_list.dispose();
}

void CoffreProvider::_setError(const QString& message)
{
    m_error = message;
    Q_EMIT changed();
}

// The epoch decides who sees the failure. If a request was made at epoch 3 and m_list no longer
// considers 3 current, the text goes to the log only, and the error shown to the present account
// stays untouched.
void CoffreProvider::_fail(const QString& message, const QString& what, quint64 epoch)
{
    if (!m_list.isCurrent(epoch)) {
        logLine(what + QStringLiteral(" d'un autre compte ignoré : ") + message);
        return;
    }
    logLine(QStringLiteral("Erreur %1 : %2").arg(what, message));
    _setError(message);
}

void CoffreProvider::clearError()
{
    m_error.reset();
    Q_EMIT changed();
}

namespace {

// One body serves both JSON types, so the two overloads of documentsOfReply accept and refuse the
// same replies. With 12 unreadable records out of 40, at most five get a log line of their own,
// one more line gives the total, and `skipped` receives 12.
template <class Value>
QList<CoffreDocument> readDocuments(const Value& reply, int* skipped)
{
    const auto& result = ReplyShape::result(reply);
    // A wrong outer shape throws instead of giving an empty list: _listOnce then keeps the
    // documents it had, where an empty result would wipe them.
    if (!WireRead::isObject(result))
        throw ReplyShape::Error("\"result\" : objet attendu");
    const auto& list = ReplyShape::list(result, "documents");
    if (!WireRead::isArray(list))
        throw ReplyShape::Error("\"documents\" : liste attendue");
    ListRead::Skipped<Value> bad;
    QList<CoffreDocument> documents =
        ListRead::readable<CoffreDocument>(list, bad, size_t(kSkippedLogged));
    for (const auto& record : bad.first)
        logLine(QStringLiteral("Document illisible ignoré (%1) : %2")
                    .arg(idForLog(record.element), QString::fromStdString(record.failure)));
    if (bad.count > 0)
        logLine(QStringLiteral("%1 document(s) illisible(s) ignoré(s) sur %2")
                    .arg(bad.count)
                    .arg(WireRead::sizeOf(list)));
    if (skipped)
        *skipped = bad.count;
    return documents;
}

} // namespace

QList<CoffreDocument> CoffreProvider::documentsOfReply(const Json& reply, int* skipped)
{
    return readDocuments(reply, skipped);
}

QList<CoffreDocument> CoffreProvider::documentsOfReply(const JsonUtil::Document& reply, int* skipped)
{
    return readDocuments(reply.root(), skipped);
}

// Only the last dot counts, even at either end: ".env" gives an empty name and "env", and "notes."
// gives "notes" and an empty extension.
std::pair<QString, QString> CoffreProvider::splitFileName(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {fileName, QStringLiteral("bin")};
    return {fileName.left(dot), fileName.mid(dot + 1).toLower()};
}

// The loader behind m_list. The old error is cleared and announced before the request, so the
// message disappears while the load runs.
QCoro::Task<> CoffreProvider::_listOnce(quint64 epoch)
{
    QPointer<CoffreProvider> self(this);
    m_error.reset();
    Q_EMIT changed();
    try {
        const JsonUtil::Document reply =
            co_await m_daemon.sendMcpRequestDocument(QStringLiteral("coffre.list"), Json::object());
        // The object may have been destroyed during the wait, so `self` is tested before any
        // member is read; the order of the two tests matters.
        if (!self || !m_list.isCurrent(epoch))
            co_return; // another account owns the vault now
        // documentsOfReply runs before the exchange, so if it throws, m_documents is still the
        // previous list. The replaced list is handed to releaseOffThread instead of being
        // destroyed here.
        releaseOffThread(std::exchange(m_documents, documentsOfReply(reply)));
    } catch (const std::exception& e) {
        if (!self || !m_list.isCurrent(epoch))
            co_return;
        const QString message = RequestError::messageOf(e);
        logLine(QStringLiteral("Erreur refresh : ") + message);
        // No signal is sent here: the callback given to m_list in the constructor emits changed
        // when the load ends.
        m_error = message;
    }
}

// Common path of "coffre.add" and "coffre.update". Method and parameters are taken by value so
// that the coroutine frame owns them across the waits. The epoch is read before sending, which
// ties the reply to the account that asked.
QCoro::Task<std::optional<CoffreDocument>> CoffreProvider::_documentOperation(QString method,
                                                                              Json params)
{
    QPointer<CoffreProvider> self(this);
    const quint64 epoch = m_list.accountEpoch();
    std::optional<CoffreDocument> document;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(method, std::move(params));
        if (!self)
            co_return std::nullopt;
        // Inside the try on purpose: a reply that cannot be turned into a document is reported
        // through _fail like a refused request.
        document = CoffreDocument::fromJson(ReplyShape::result(reply));
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e), method, epoch);
        co_return std::nullopt;
    }
    // `self` needs no second test, since nothing has been awaited since the one above. A stale
    // reply is dropped before the reload.
    if (!m_list.isCurrent(epoch)) {
        logLine(method + QStringLiteral(" d'un autre compte ignoré"));
        co_return std::nullopt;
    }
    // The caller resumes only after the reload. The document returned is the one read from the
    // reply to the change, and after this wait only that local value is used.
    co_await m_list.reloadAfterChange();
    co_return document;
}

QCoro::Task<std::optional<CoffreDocument>> CoffreProvider::pickAndUpload(const QString& categorie)
{
    // Copied because the caller's string may be gone by the time the dialog closes.
    const QString category = categorie;
    QPointer<CoffreProvider> self(this);
    const QStringList paths = co_await FileDialogs::instance().openFiles(
        QStringLiteral("Ajouter un document au coffre"), false);
    if (!self || paths.isEmpty())
        co_return std::nullopt;
    // Only the first path is used, whatever the length of the list.
    co_return co_await uploadFile(paths.first(), category);
}

QCoro::Task<std::optional<CoffreDocument>> CoffreProvider::uploadFile(const QString& path,
                                                                      const QString& categorie)
{
    // The size is checked before anything is read.
    PickedFile picked = PickedFile::read(path, kMaxUploadBytes);
    if (picked.status == PickedFile::Status::tooLarge) {
        // The limit is shown in units of 1024 * 1024 bytes: 10485760 / 1048576 gives "max 10 Mo".
        _setError(QStringLiteral("Fichier trop volumineux (max %1 Mo) : %2")
                      .arg(kMaxUploadBytes / (1024 * 1024))
                      .arg(picked.name));
        co_return std::nullopt;
    }
    // The system's detail goes to the log with the file name; the user gets the general sentence.
    if (picked.status == PickedFile::Status::unreadable) {
        logLine(QStringLiteral("Lecture impossible de %1 : %2").arg(picked.name, picked.error));
        _setError(QStringLiteral("Impossible de lire le fichier."));
        co_return std::nullopt;
    }
    auto [nom, extension] = splitFileName(picked.name);
    // The values are positional and must follow the field order of NewDocument: the empty string
    // is the notes, the last braces the tags. A file "Scan.PDF" is stored as nom "Scan" with
    // extension "pdf".
    NewDocument document{nom,       extension, std::move(picked.bytes),
                         categorie, QString(), QDateTime::currentSecsSinceEpoch(),
                         {}};
    co_return co_await upload(std::move(document));
}

// The document is taken by value, so its bytes can be released as soon as they are encoded.
QCoro::Task<std::optional<CoffreDocument>> CoffreProvider::upload(NewDocument document)
{
    if (!m_daemon.isConnected()) {
        _setError(offlineMessage());
        co_return std::nullopt;
    }
    m_error.reset();
    Json params = Json::object();
    params["nom"] = toStd(document.nom);
    params["extension"] = toStd(document.extension);
    params["data_b64"] = document.content.toBase64().toStdString();
    // Base64 writes four characters for three bytes: a file at the 10485760 byte limit becomes
    // 13981016 characters. Dropping the raw bytes here avoids keeping both forms during the
    // request.
    document.content.clear();
    params["categorie"] = toStd(document.categorie);
    params["notes"] = toStd(document.notes);
    params["date_unix"] = document.dateUnix;
    params["tags"] = tagsJson(document.tags);
    co_return co_await _documentOperation(QStringLiteral("coffre.add"), std::move(params));
}

QCoro::Task<std::optional<CoffreDocument>> CoffreProvider::updateDocument(const QString& id,
                                                                          const Json& fields)
{
    if (!m_daemon.isConnected()) {
        _setError(offlineMessage());
        co_return std::nullopt;
    }
    Json params = Json::object();
    params["id"] = toStd(id);
    // The object test sits in the loop condition, so `fields` of another type add nothing and only
    // the id is sent.
    for (auto it = fields.begin(); fields.is_object() && it != fields.end(); ++it)
        params[it.key()] = it.value();
    co_return co_await _documentOperation(QStringLiteral("coffre.update"), std::move(params));
}

// Unlike the other changes, this one asks for no reload: the element is removed locally once the
// daemon has confirmed. Offline it returns false and leaves the error text as it was.
QCoro::Task<bool> CoffreProvider::deleteDocument(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return false;
    // The id is needed again after the wait, to find the document to remove, so it must not depend
    // on the caller's reference.
    const QString wanted = id;
    Json params = Json::object();
    params["id"] = toStd(wanted);
    QPointer<CoffreProvider> self(this);
    const quint64 epoch = m_list.accountEpoch();
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("coffre.delete"), std::move(params));
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e), QStringLiteral("coffre.delete"), epoch);
        co_return false;
    }
    if (!self || !m_list.isCurrent(epoch))
        co_return false;
    m_documents.removeIf([&wanted](const CoffreDocument& d) { return d.id() == wanted; });
    Q_EMIT changed();
    co_return true;
}

// Nothing in the list changes on success, so no signal follows; only a failure is reported. `id`
// is read before the first wait and needs no copy.
QCoro::Task<> CoffreProvider::openDocument(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return;
    Json params = Json::object();
    params["id"] = toStd(id);
    QPointer<CoffreProvider> self(this);
    const quint64 epoch = m_list.accountEpoch();
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("coffre.open"), std::move(params));
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e), QStringLiteral("coffre.open"), epoch);
    }
}

QCoro::Task<std::optional<Json>> CoffreProvider::analyzePdf(const QByteArray& pdf)
{
    if (!m_daemon.isConnected()) {
        _setError(offlineMessage() + QLatin1Char('.'));
        co_return std::nullopt;
    }
    m_error.reset();
    Json params = Json::object();
    params["data_b64"] = pdf.toBase64().toStdString();
    QPointer<CoffreProvider> self(this);
    const quint64 epoch = m_list.accountEpoch();
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("coffre.analyze_pdf"), std::move(params));
        if (!self || !m_list.isCurrent(epoch))
            co_return std::nullopt;
        // An error object inside the reply is handled apart from an exception: its own message is
        // shown, or a general one when that message is empty.
        if (const auto err = reply.find("error"); err != reply.end() && err->is_object()) {
            const QString message = ReplyShape::text(*err, "message");
            _setError(message.isEmpty() ? QStringLiteral("Erreur analyse PDF") : message);
            co_return std::nullopt;
        }
        const auto result = reply.find("result");
        if (result == reply.end() || !result->is_object())
            co_return std::nullopt;
        co_return *result;
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e), QStringLiteral("coffre.analyze_pdf"), epoch);
        co_return std::nullopt;
    }
}

// Works on the local disk alone, hence no connection test and no epoch. The document is copied
// first because the dialog may outlast the caller's reference.
QCoro::Task<std::optional<QString>> CoffreProvider::downloadDocument(const CoffreDocument& doc)
{
    const CoffreDocument document = doc;
    if (document.chemin().isEmpty() || !QFile::exists(document.chemin())) {
        _setError(QStringLiteral("Fichier introuvable : ") + document.chemin());
        co_return std::nullopt;
    }
    const QString fileName = document.nom() + QLatin1Char('.') + document.extension();
    QPointer<CoffreProvider> self(this);
    const std::optional<QString> target = co_await FileDialogs::instance().saveFile(
        QStringLiteral("Enregistrer \"%1\" sous…").arg(fileName),
        FileDialogs::plainFileName(fileName));
    if (!self || !target)
        co_return std::nullopt;
    // QFile::copy refuses to overwrite, so a file already at the target has to be removed before
    // the copy.
    if (QFile::exists(*target) && !QFile::remove(*target)) {
        _setError(QStringLiteral("Erreur lors de la copie : ") +
                  QStringLiteral("impossible de remplacer %1").arg(*target));
        co_return std::nullopt;
    }
    QFile source(document.chemin());
    if (!source.copy(*target)) {
        _setError(QStringLiteral("Erreur lors de la copie : ") + source.errorString());
        co_return std::nullopt;
    }
    co_return *target;
}

QCoro::Task<std::optional<Json>> CoffreProvider::exportComptabilite()
{
    if (!m_daemon.isConnected())
        co_return std::nullopt;
    QPointer<CoffreProvider> self(this);
    // Read before the dialog opens: if the account changes while the user is choosing a folder,
    // the test below stops the export before any request is sent.
    const quint64 epoch = m_list.accountEpoch();
    const std::optional<QString> folder = co_await FileDialogs::instance().chooseFolder(
        QStringLiteral("Choisir le dossier de destination de l'export"));
    if (!self || !folder || !m_list.isCurrent(epoch))
        co_return std::nullopt;
    m_error.reset();
    Json params = Json::object();
    params["destination"] = toStd(*folder);
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("export.comptabilite"),
                                                            std::move(params));
        if (!self || !m_list.isCurrent(epoch))
            co_return std::nullopt;
        const Json& result = ReplyShape::result(reply);
        // Thrown inside the try so that a malformed summary takes the same route through _fail as
        // a failed request.
        if (!result.is_object())
            throw ReplyShape::Error("\"result\" : objet attendu");
        co_return result;
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e), QStringLiteral("export.comptabilite"), epoch);
        co_return std::nullopt;
    }
}

// The comparison is exact, so letter case counts.
QList<CoffreDocument> CoffreProvider::byCategorie(const QString& categorie) const
{
    if (categorie.isEmpty())
        return m_documents;
    QList<CoffreDocument> out;
    for (const CoffreDocument& d : m_documents)
        if (d.categorie() == categorie)
            out.append(d);
    return out;
}

// Builds a new list at each read of the QML property, wrapping each document in a QVariant.
QVariantList CoffreProvider::documentsForQml() const
{
    QVariantList out;
    out.reserve(m_documents.size());
    for (const CoffreDocument& d : m_documents)
        out.append(QVariant::fromValue(d));
    return out;
}
