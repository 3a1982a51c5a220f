/*
 * Keeps the user's quotes, invoices, credit notes and templates as last read from the daemon, and
 * offers filtered views and totals computed from them at each call. Operations send a devis.*
 * request, check that the provider still exists after the wait, then reload or edit the local list
 * and emit changed(). Generation counters make an overtaken load drop its result, and a sign-out
 * raises both before clearing everything. Failures of user operations end in m_error, whereas
 * template loads fail silently. The Async methods wrap the same operations for QML.
 */
#include "devis_provider.h"

#include "core/json_document.h"
#include "core/models/wire_read.h"
#include "core/clock.h"
#include "core/json_variant.h"
#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/providers/daemon_provider.h"
#include "core/models/list_read.h"
#include "core/models/reply_shape.h"
#include "core/release_off_thread.h"
#include "core/request_error.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kNotConnected = QStringLiteral("Daemon non connecté");
const QString kNoDocument = QStringLiteral("Réponse du daemon sans document");

// Built outside the co_await expression: GCC 12 cannot compile a braced
// JSON initialiser there.
Json idParams(const QString& id)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    return params;
}

// A null result counts as none, so callers need a single test before reading the document.
bool hasResult(const Json& reply)
{
    const auto it = reply.find("result");
    return it != reply.end() && !it->is_null();
}

// Both spellings count: "devis_create" and "devis.create" match, while "devis" alone does not.
bool isDevisTool(const QString& tool)
{
    return tool.startsWith(QLatin1String("devis_")) || tool.startsWith(QLatin1String("devis."));
}

// The message kept for a reply that cannot be read; the detail goes to the log.
QString unreadable(const QString& method, const std::exception& e)
{
    // The technical detail goes to the log only; the returned text names just the method and is
    // fit to show to the user.
    Log::line(
        u"DevisProvider",
        QStringLiteral("Réponse inattendue de %1 : %2").arg(method, QString::fromUtf8(e.what())));
    return QStringLiteral("Réponse illisible du daemon (%1)").arg(method);
}

// "Fire and forget": the status refresh's reply and failure are ignored.
QCoro::Task<> sendIgnoringReply(DaemonProvider& daemon, QString method)
{
    // Started without being awaited, so nobody could receive an exception from it. The method name
    // is taken by value because the caller's string is gone once the request suspends.
    try {
        co_await daemon.sendMcpRequest(method, Json::object());
    } catch (const std::exception&) {
    }
}

// Copies the matching documents in their original order, so later changes to m_documents do not
// affect the returned list.
template <class Keep>
QList<DevisDocument> filtered(const QList<DevisDocument>& documents, Keep keep)
{
    QList<DevisDocument> out;
    for (const DevisDocument& d : documents) {
        if (keep(d))
            out.append(d);
    }
    return out;
}

// Returns 0 when nothing matches.
template <class Keep> double sumTtc(const QList<DevisDocument>& documents, Keep keep)
{
    double sum = 0;
    for (const DevisDocument& d : documents) {
        if (keep(d))
            sum += d.totalTtc();
    }
    return sum;
}

qint64 nowMs()
{
    return Clock::now().toMSecsSinceEpoch();
}

template <class T> QVariantList toVariantList(const QList<T>& values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const T& value : values)
        out.append(QVariant::fromValue(value));
    return out;
}

// The record for QML, or null.
template <class T> QCoro::Task<QVariant> valueForQml(QCoro::Task<std::optional<T>> task)
{
    // The task parameter lives in this coroutine's frame, which keeps the operation alive until
    // its value is converted.
    const std::optional<T> value = co_await std::move(task);
    co_return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr);
}

// For a form that fails before any request: QML still receives a task to await, and it yields null
// like a failed operation.
QCoro::Task<QVariant> nullForQml()
{
    co_return QVariant::fromValue(nullptr);
}

QCoro::Task<QVariant> boolForQml(QCoro::Task<bool> task)
{
    co_return QVariant(co_await std::move(task));
}

} // namespace

DevisProvider::DevisProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    connect(&m_daemon, &DaemonProvider::changed, this, &DevisProvider::_onDaemonChanged);
    // The handle is kept so that dispose() can cut this subscription.
    _toolSub =
        connect(&m_daemon, &DaemonProvider::toolDoneEvents, this, &DevisProvider::_onToolDone);
    if (IdentityService* identity = IdentityService::instance())
        connect(identity, &IdentityService::idTokenChanged, this,
                &DevisProvider::_onIdTokenChanged);
    // A link already up will not announce its opening again, so the first load has to start here.
    if (m_daemon.isConnected())
        refresh();
}

DevisProvider::~DevisProvider() = default;

void DevisProvider::dispose()
{
    disconnect(&m_daemon, &DaemonProvider::changed, this, &DevisProvider::_onDaemonChanged);
    disconnect(_toolSub);
}

// --- views ---

QList<DevisDocument> DevisProvider::devis() const
{
    return filtered(m_documents,
                    [](const DevisDocument& d) { return d.typeDoc() == QLatin1String("devis"); });
}

QList<DevisDocument> DevisProvider::factures() const
{
    return filtered(m_documents, [](const DevisDocument& d) { return d.isFacture(); });
}

QList<DevisDocument> DevisProvider::avoirs() const
{
    return filtered(m_documents,
                    [](const DevisDocument& d) { return d.typeDoc() == QLatin1String("avoir"); });
}

QList<DevisDocument> DevisProvider::facturesEnRetardAvecEmail() const
{
    // Read once, so that every document is compared with the same instant.
    const qint64 now = nowMs();
    return filtered(m_documents, [now](const DevisDocument& d) {
        return d.isFacture() && d.isOverdueAt(now) && !d.clientEmail().isEmpty();
    });
}

int DevisProvider::devisEnAttente() const
{
    return int(std::count_if(m_documents.cbegin(), m_documents.cend(),
                             [](const DevisDocument& d) { return d.isPendingQuote(); }));
}

double DevisProvider::caFacture() const
{
    return sumTtc(m_documents, [](const DevisDocument& d) { return d.isPaidFacture(); });
}

// Counts invoices whose status is exactly "envoyée"; quotes and credit notes do not enter the sum.
double DevisProvider::caEnAttente() const
{
    return sumTtc(m_documents, [](const DevisDocument& d) {
        return d.isFacture() && d.status() == QStringView(u"envoyée");
    });
}

double DevisProvider::caEnRetard() const
{
    const qint64 now = nowMs();
    return sumTtc(m_documents, [now](const DevisDocument& d) { return d.isUnpaidOverdueFactureAt(now); });
}

QVariantList DevisProvider::documentsForQml() const
{
    return toVariantList(m_documents);
}

QVariantList DevisProvider::devisForQml() const
{
    return toVariantList(devis());
}

QVariantList DevisProvider::facturesForQml() const
{
    return toVariantList(factures());
}

QVariantList DevisProvider::avoirsForQml() const
{
    return toVariantList(avoirs());
}

QVariantList DevisProvider::facturesEnRetardAvecEmailForQml() const
{
    return toVariantList(facturesEnRetardAvecEmail());
}

QVariantList DevisProvider::templatesForQml() const
{
    return toVariantList(m_templates);
}

// --- reading replies ---

DevisDocument DevisProvider::documentOfReply(const Json& reply)
{
    return DevisDocument::fromJson(ReplyShape::result(reply));
}

namespace {

// One body serves both reply forms, the Json tree and the Document kept as read. Throws
// ReplyShape::Error when the shape is wrong.
template <class Value>
QList<DevisDocument> readDocuments(const Value& reply)
{
    const auto& list = ReplyShape::list(ReplyShape::result(reply), "documents");
    return ListRead::all<DevisDocument>(list);
}

} // namespace

QList<DevisDocument> DevisProvider::documentsOfReply(const Json& reply)
{
    return readDocuments(reply);
}

// The form used by refresh(), which avoids building a Json tree of a list that may be long.
QList<DevisDocument> DevisProvider::documentsOfReply(const JsonUtil::Document& reply)
{
    return readDocuments(reply.root());
}

QList<DevisTemplate> DevisProvider::templatesOfReply(const Json& reply)
{
    const Json& list = ReplyShape::list(ReplyShape::result(reply), "templates");
    QList<DevisTemplate> templates;
    templates.reserve(qsizetype(list.size()));
    for (const Json& element : list)
        templates.append(DevisTemplate::fromJson(element));
    return templates;
}

// --- reactions ---

void DevisProvider::_onDaemonChanged()
{
    // The daemon emits changed() for its sessions too; the empty-list test keeps those from
    // reloading documents already held.
    if (m_daemon.isConnected() && m_documents.isEmpty())
        refresh();
}

void DevisProvider::_onToolDone(const QString& tool)
{
    // A finished devis tool may have altered documents without passing through this provider, so
    // the list is read again.
    if (m_daemon.isConnected() && isDevisTool(tool))
        refresh();
}

void DevisProvider::_onIdTokenChanged()
{
    IdentityService* identity = IdentityService::instance();
    if (!identity || identity->currentUid().isEmpty()) {
        // Replies still on their way belong to the account that left.
        ++m_refreshGeneration;
        // Templates have their own counter, so loading one list never cancels a load of the other.
        ++m_templatesGeneration;
        m_documents.clear();
        m_templates.clear();
        m_error.reset();
        // The refresh just overtaken returns before it resets this flag, so it must be lowered
        // here.
        m_isLoading = false;
        Q_EMIT changed();
        return;
    }
    // Also reached on a plain token renewal, where the list is simply read again.
    if (m_daemon.isConnected())
        refresh();
}

// The message stays until the next refresh() or a sign-out clears it, or another failure replaces
// it.
void DevisProvider::_fail(const QString& message)
{
    m_error = message;
    Q_EMIT changed();
}

// Used by operations the user asks for, which must explain why nothing happened. refresh() and
// loadTemplates() test the link themselves and return silently.
bool DevisProvider::_checkConnected()
{
    if (m_daemon.isConnected())
        return true;
    _fail(kNotConnected);
    return false;
}

// --- operations ---

QCoro::Task<> DevisProvider::refresh()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<DevisProvider> self(this);
    // The latest call wins. If this refresh takes 4 and another starts before its reply, the
    // counter is 5 and the reply to 4 is dropped, whatever order the replies arrive in.
    const quint64 generation = ++m_refreshGeneration;
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();

    // Started ahead of the list request but not awaited: a slow or failed status refresh neither
    // delays nor spoils the list.
    sendIgnoringReply(m_daemon, QStringLiteral("devis.refresh_statuses"));
    std::optional<QList<DevisDocument>> loaded;
    QString failure;
    try {
        const JsonUtil::Document reply =
            co_await m_daemon.sendMcpRequestDocument(QStringLiteral("devis.list"), Json::object());
        loaded = documentsOfReply(reply);
    } catch (const ReplyShape::Error& e) {
        // This handler must stay ahead of the general one, which would otherwise catch the shape
        // errors as well.
        failure = unreadable(QStringLiteral("devis.list"), e);
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    // The self test comes first because m_refreshGeneration can only be read while the provider
    // exists. Returning here leaves m_isLoading to whoever raised the counter.
    if (!self || generation != m_refreshGeneration)
        co_return; // a later refresh, or a sign-out, owns the list now

    // The new list is in place before the old one is handed over for release. On failure the old
    // documents stay visible beside the error.
    if (loaded)
        releaseOffThread(std::exchange(m_documents, std::move(*loaded)));
    else
        m_error = failure;
    m_isLoading = false;
    Q_EMIT changed();
}

// Reads one document without touching m_documents or emitting changed() on success; a failure sets
// the error and gives nullopt.
QCoro::Task<std::optional<DevisDocument>> DevisProvider::getDocument(const QString& id)
{
    if (!_checkConnected())
        co_return std::nullopt;
    QPointer<DevisProvider> self(this);
    const Json params = idParams(id);
    QString failure;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("devis.get"), params);
        if (hasResult(reply)) {
            DevisDocument document = documentOfReply(reply);
            // A document with an empty id falls through to the same failure as a missing result.
            if (!document.id().isEmpty())
                co_return document;
        }
        failure = kNoDocument;
    } catch (const ReplyShape::Error& e) {
        failure = unreadable(QStringLiteral("devis.get"), e);
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    if (self)
        _fail(failure);
    co_return std::nullopt;
}

// Shared path of create, update, duplicate and convert: send, read the returned document, reload
// the list. It gives nullopt, with m_error set, when offline, refused, unreadable or answered
// without a document.
QCoro::Task<std::optional<DevisDocument>>
DevisProvider::_documentOperation(const QString& methodName, const Json& request)
{
    // Copied before the first suspension: the caller's values may be gone by then.
    const QString method = methodName;
    Json params = request;
    if (!_checkConnected())
        co_return std::nullopt;
    QPointer<DevisProvider> self(this);
    std::optional<DevisDocument> document;
    // Preset for the case where nothing throws but the reply carries no usable document; the
    // handlers replace it.
    QString failure = kNoDocument;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(method, std::move(params));
        // A document the daemon did not send is no document: an empty id
        // would make the caller edit, convert or show nothing real.
        if (hasResult(reply)) {
            document = documentOfReply(reply);
            if (document->id().isEmpty())
                document.reset();
        }
    } catch (const ReplyShape::Error& e) {
        failure = unreadable(method, e);
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    // The provider is gone, but the daemon's answer still stands and is returned without touching
    // a member.
    if (!self)
        co_return document;
    if (!document) {
        _fail(failure);
        co_return std::nullopt;
    }
    // Awaited so that the list has normally been read again when the caller resumes. A failed
    // reload shows in m_error but does not undo the success returned below.
    co_await refresh();
    co_return document;
}

QCoro::Task<std::optional<DevisDocument>> DevisProvider::createDocument(const Json& fields)
{
    co_return co_await _documentOperation(QStringLiteral("devis.create"), fields);
}

QCoro::Task<std::optional<DevisDocument>> DevisProvider::updateDocument(const QString& id,
                                                                        const Json& fields)
{
    Json params = idParams(id);
    // Fields that are not an object are ignored, and the request then carries the id alone.
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it)
            params[it.key()] = it.value();
    }
    co_return co_await _documentOperation(QStringLiteral("devis.update"), params);
}

QCoro::Task<std::optional<DevisDocument>> DevisProvider::duplicateDocument(const QString& id)
{
    Json params = idParams(id);
    co_return co_await _documentOperation(QStringLiteral("devis.duplicate"), params);
}

QCoro::Task<std::optional<DevisDocument>> DevisProvider::convertToFacture(const QString& id,
                                                                          int echeanceJours)
{
    Json params = idParams(id);
    params["echeance_jours"] = echeanceJours;
    co_return co_await _documentOperation(QStringLiteral("devis.to_facture"), params);
}

// True means that the daemon answered without error and that the provider still exists, so callers
// may use their members straight away. A failure has already been reported through _fail().
QCoro::Task<bool> DevisProvider::_sendDeletion(const QString& methodName, const QString& id)
{
    const QString method = methodName;
    const Json params = idParams(id);
    if (!_checkConnected())
        co_return false;
    QPointer<DevisProvider> self(this);
    try {
        co_await m_daemon.sendMcpRequest(method, params);
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e));
        co_return false;
    }
    // Success with the provider destroyed gives false, which stops the caller before it edits its
    // list.
    co_return bool(self);
}

QCoro::Task<bool> DevisProvider::deleteDocument(const QString& id)
{
    // The copy outlives the wait; the caller's string may not, and the removal below still needs
    // it.
    const QString target = id;
    if (!co_await _sendDeletion(QStringLiteral("devis.delete"), target))
        co_return false;
    // The entry is removed locally instead of reloading the list; an id no longer present removes
    // nothing.
    m_documents.removeIf([&target](const DevisDocument& d) { return d.id() == target; });
    Q_EMIT changed();
    co_return true;
}

// --- templates ---

QCoro::Task<> DevisProvider::loadTemplates()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<DevisProvider> self(this);
    // Works as in refresh(): only the most recent load may replace the templates.
    const quint64 generation = ++m_templatesGeneration;
    QList<DevisTemplate> loaded;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("devis.template.list"), Json::object());
        loaded = templatesOfReply(reply);
    } catch (const ReplyShape::Error& e) {
        // Called for its log line; the returned message is dropped because a failed template load
        // is not shown.
        unreadable(QStringLiteral("devis.template.list"), e);
        co_return;
    } catch (const std::exception&) {
        co_return; // a failed load keeps the templates, in silence
    }
    if (!self || generation != m_templatesGeneration)
        co_return;
    m_templates = std::move(loaded);
    Q_EMIT changed();
}

// Returns the stored template when it can be found after a reload, otherwise the fields as given.
// Only a missing link or a failed request gives nullopt.
QCoro::Task<std::optional<DevisTemplate>> DevisProvider::saveTemplate(const DevisTemplate& fields)
{
    if (!_checkConnected())
        co_return std::nullopt;
    QPointer<DevisProvider> self(this);
    // Copied before the request suspends, since the caller's object may be gone by the time it is
    // compared or returned.
    const DevisTemplate saved = fields;
    Json params = Json::object();
    params["name"] = toStd(saved.name());
    params["type_doc"] = toStd(saved.typeDoc());
    params["objet"] = toStd(saved.objet());
    params["lignes"] = DevisLignes::toJson(saved.lignes());
    params["notes"] = toStd(saved.notes());
    params["validite_jours"] = saved.validiteJours();
    params["taux_tva_defaut"] = saved.tauxTvaDefaut();

    std::optional<QString> storedId;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("devis.template.save"), params);
        // The daemon may name the stored template; nothing else is read.
        const Json* result = hasResult(reply) ? &reply.at("result") : nullptr;
        // A result of another type, such as true, is still a success; it merely gives no id to
        // search for.
        if (result && result->is_object())
            storedId = JsonUtil::textOr(*result, "id");
    } catch (const std::exception& e) {
        if (self)
            _fail(RequestError::messageOf(e));
        co_return std::nullopt;
    }
    if (!self)
        co_return saved;

    // Saved: whatever the reload finds, the save succeeded.
    co_await loadTemplates();
    if (!self)
        co_return saved;
    // Points into m_templates, which is sound because nothing suspends or changes the list before
    // the return.
    const DevisTemplate* best = nullptr;
    for (const DevisTemplate& t : std::as_const(m_templates)) {
        // The id decides whenever it is known, even if an earlier entry already matched by name.
        if (storedId && !storedId->isEmpty() && t.id() == *storedId)
            co_return t;
        // Without an id match, the newest template of the same name and type wins: of two updated
        // at 100 and 200, the second is returned. On a tie the first one stays.
        if (t.name() == saved.name() && t.typeDoc() == saved.typeDoc() &&
            (!best || t.updatedAtUnix() > best->updatedAtUnix()))
            best = &t;
    }
    // The reload may have failed or been overtaken, leaving no match; the saved fields are then
    // the best answer.
    co_return best ? *best : saved;
}

QCoro::Task<bool> DevisProvider::deleteTemplate(const QString& id)
{
    const QString target = id;
    if (!co_await _sendDeletion(QStringLiteral("devis.template.delete"), target))
        co_return false;
    // As with documents, the entry is dropped locally, and _sendDeletion() has ensured that the
    // provider still exists.
    m_templates.removeIf([&target](const DevisTemplate& t) { return t.id() == target; });
    Q_EMIT changed();
    co_return true;
}

// --- the QML forms ---

QCoro::QmlTask DevisProvider::refreshAsync()
{
    return refresh();
}

QCoro::QmlTask DevisProvider::getDocumentAsync(const QString& id)
{
    return valueForQml(getDocument(id));
}

QCoro::QmlTask DevisProvider::createDocumentAsync(const QVariantMap& fields)
{
    // The converted map is a temporary that dies with this statement. That is enough, because the
    // task starts at once and _documentOperation() copies the fields before it first suspends.
    return valueForQml(createDocument(JsonVariant::fromVariant(fields)));
}

QCoro::QmlTask DevisProvider::updateDocumentAsync(const QString& id, const QVariantMap& fields)
{
    return valueForQml(updateDocument(id, JsonVariant::fromVariant(fields)));
}

QCoro::QmlTask DevisProvider::deleteDocumentAsync(const QString& id)
{
    return boolForQml(deleteDocument(id));
}

QCoro::QmlTask DevisProvider::duplicateDocumentAsync(const QString& id)
{
    return valueForQml(duplicateDocument(id));
}

QCoro::QmlTask DevisProvider::convertToFactureAsync(const QString& id, int echeanceJours)
{
    return valueForQml(convertToFacture(id, echeanceJours));
}

QCoro::QmlTask DevisProvider::loadTemplatesAsync()
{
    return loadTemplates();
}

QCoro::QmlTask DevisProvider::saveTemplateAsync(const QString& name, const QString& typeDoc,
                                                const QString& objet, const QVariantList& lignes,
                                                const QString& notes, int validiteJours,
                                                double tauxTvaDefaut)
{
    QList<DevisLigne> lines;
    try {
        for (const QVariant& line : lignes) {
            // A line may arrive as a DevisLigne handed out earlier or as a plain script object;
            // the latter is read through JSON.
            if (line.metaType() == QMetaType::fromType<DevisLigne>())
                lines.append(line.value<DevisLigne>());
            else
                lines.append(DevisLigne::fromJson(JsonVariant::fromVariant(line)));
        }
    } catch (const ReplyShape::Error& e) {
        Log::line(
            u"DevisProvider",
            QStringLiteral("Ligne de modèle illisible : %1").arg(QString::fromUtf8(e.what())));
        // A single unreadable line abandons the whole save before anything is sent, so no template
        // is stored with lines missing.
        _fail(QStringLiteral("Ligne de modèle illisible"));
        return nullForQml();
    }
    return valueForQml(saveTemplate(
        DevisTemplate(name, typeDoc, objet, lines, notes, validiteJours, tauxTvaDefaut)));
}

QCoro::QmlTask DevisProvider::deleteTemplateAsync(const QString& id)
{
    return boolForQml(deleteTemplate(id));
}
