/*
 * Reads, writes and lists documents of a remote database over its REST interface, translating
 * between QVariant and JSON values that carry their type as the name of their single member. The
 * calls build a path or a body and go through send(), which adds the user's token, runs the
 * request and turns HTTP errors into RequestError. Replies come back through snapshotOf() and
 * decodeValue(), which throw on an unexpected shape rather than return part of a document.
 * setMerge() and update() share commit() and differ only in whether the document must already
 * exist. Arguments held by reference have to be read or copied before the first suspension.
 */
#include "document_store.h"

#include "core/platform/identity_service.h"
#include "core/platform/rest_call.h"
#include "core/request_error.h"

#include <QDateTime>

namespace {
// A function's static is built on first use, whatever the order of static initialisation. QPointer
// turns null when the store is destroyed, so instance() then returns null instead of a dangling
// pointer.
QPointer<DocumentStore>& current()
{
    static QPointer<DocumentStore> s;
    return s;
}

// Returns the error instead of throwing it, so that the throw stays visible at the place that
// found the fault.
RequestError unexpected(const QString& what)
{
    return RequestError::general(QStringLiteral("Réponse inattendue de la base de documents : %1").arg(what));
}

// A document id or a collection name is one path segment: no separator, and
// not one of the names that would move up or stay in the path.
void checkSegment(const QString& segment)
{
    if (segment.isEmpty() || segment.contains(QLatin1Char('/')) || segment == u"." || segment == u"..")
        throw RequestError::general(QStringLiteral("Identifiant de document invalide"));
}

// Converting to UTC first makes the text end in "Z": 14:30 at +02:00 gives 12:30:00.000Z.
QString timestampText(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}
} // namespace

// tokens may be null: requests then go out without an Authorization header.
DocumentStore::DocumentStore(DocumentEndpoint endpoint, IdentityService* tokens, QObject* parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_tokens(tokens)
{
}

DocumentStore* DocumentStore::instance()
{
    return current();
}

// Takes no ownership; null clears the current store.
void DocumentStore::setInstance(DocumentStore* store)
{
    current() = store;
}

// A marker without a value of its own. commit() recognises it by its type among the fields
// themselves, not inside a nested map or list.
QVariant DocumentStore::serverTimestamp()
{
    return QVariant::fromValue(ServerTimestamp{});
}

Json DocumentStore::encodeValue(const QVariant& value)
{
    // Tested first, since an invalid variant has no type for the switch to work on.
    if (!value.isValid() || value.isNull())
        return {{"nullValue", nullptr}};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {{"booleanValue", value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers travel as text: a JSON reader that stores numbers as doubles would turn
        // 9007199254740993 into 9007199254740992.
        return {{"integerValue", std::to_string(value.toLongLong())}};
    case QMetaType::Double:
    case QMetaType::Float:
        return {{"doubleValue", value.toDouble()}};
    case QMetaType::QDateTime:
        return {{"timestampValue", toStd(timestampText(value.toDateTime()))}};
    case QMetaType::QByteArray:
        return {{"bytesValue", value.toByteArray().toBase64().toStdString()}};
    case QMetaType::QVariantMap: {
        // An explicit object, because a default Json is null and an empty map would otherwise be
        // sent as null instead of {}.
        Json fields = Json::object();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            fields[toStd(it.key())] = encodeValue(it.value());
        return {{"mapValue", {{"fields", fields}}}};
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        Json values = Json::array();
        for (const QVariant& item : value.toList())
            values.push_back(encodeValue(item));
        return {{"arrayValue", {{"values", values}}}};
    }
    // QString arrives here, as does any type without a case above, sent as its text.
    default:
        return {{"stringValue", toStd(value.toString())}};
    }
}

// The reverse of encodeValue(), though not an exact one: references come back as plain strings and
// points as maps, so writing them again would give them another type. A known kind whose content
// has the wrong form matches no return and falls through to the final throw.
QVariant DocumentStore::decodeValue(const Json& value)
{
    if (!value.is_object() || value.size() != 1)
        throw unexpected(QStringLiteral("valeur mal formée"));
    // The member's own key and value: items() would hand them through a
    // proxy that dies with this statement.
    const auto member = value.begin();
    const std::string& kind = member.key();
    const Json& v = member.value();
    if (kind == "nullValue")
        return QVariant::fromValue(nullptr);
    if (kind == "booleanValue" && v.is_boolean())
        return v.get<bool>();
    // The text form is the one encodeValue() writes; a plain JSON integer is accepted too. Text
    // such as "12x" fails the conversion and reaches the final throw.
    if (kind == "integerValue" && (v.is_string() || v.is_number_integer())) {
        if (v.is_number_integer())
            return qlonglong(v.get<qint64>());
        bool ok = false;
        const qlonglong n = fromStd(v.get<std::string>()).toLongLong(&ok);
        if (ok)
            return n;
    }
    if (kind == "doubleValue" && v.is_number())
        return v.get<double>();
    if (kind == "stringValue" && v.is_string())
        return fromStd(v.get<std::string>());
    if (kind == "referenceValue" && v.is_string())
        return fromStd(v.get<std::string>());
    if (kind == "timestampValue" && v.is_string()) {
        QDateTime time = QDateTime::fromString(fromStd(v.get<std::string>()), Qt::ISODateWithMs);
        if (time.isValid())
            return time.toUTC();
    }
    if (kind == "bytesValue" && v.is_string())
        return QByteArray::fromBase64(QByteArray::fromStdString(v.get<std::string>()));
    if (kind == "geoPointValue" && v.is_object()) {
        // A coordinate of 0 is left out of the wire form.
        const auto coordinate = [&v](const char* name) {
            const auto it = v.find(name);
            if (it == v.end())
                return 0.0;
            if (!it->is_number())
                throw unexpected(QStringLiteral("point mal formé"));
            return it->get<double>();
        };
        return QVariantMap{{QStringLiteral("latitude"), coordinate("latitude")},
                           {QStringLiteral("longitude"), coordinate("longitude")}};
    }
    if (kind == "arrayValue" && v.is_object()) {
        // An empty list may come without its "values" member, so absence means empty and not
        // malformed. Maps treat "fields" likewise.
        const Json values = v.value("values", Json::array());
        if (!values.is_array())
            throw unexpected(QStringLiteral("liste mal formée"));
        QVariantList list;
        // Lists and maps recurse, so one malformed value at any depth rejects the whole document.
        for (const Json& item : values)
            list << decodeValue(item);
        return list;
    }
    if (kind == "mapValue" && v.is_object()) {
        QVariantMap map;
        const Json fields = v.value("fields", Json::object());
        if (!fields.is_object())
            throw unexpected(QStringLiteral("champs mal formés"));
        for (const auto& [key, item] : fields.items())
            map.insert(fromStd(key), decodeValue(item));
        return map;
    }
    throw unexpected(QStringLiteral("valeur de type %1").arg(fromStd(kind)));
}

// Has no leading slash and no version prefix: send() adds both. The calls that address the whole
// database append ":commit" or ":runQuery" to it.
QString DocumentStore::databasePath() const
{
    return QStringLiteral("projects/%1/databases/(default)/documents").arg(m_endpoint.projectId);
}

// For project "p", collection "users" and id "42":
// "projects/p/databases/(default)/documents/users/42". Both names are checked first, as a slash in
// either would address another level.
QString DocumentStore::documentName(const QString& collection, const QString& id) const
{
    checkSegment(collection);
    checkSegment(id);
    return databasePath() + u'/' + collection + u'/' + id;
}

DocumentSnapshot DocumentStore::snapshotOf(const Json& document)
{
    if (!document.is_object())
        throw unexpected(QStringLiteral("document mal formé"));
    DocumentSnapshot snapshot;
    snapshot.exists = true;
    // The wire name is the full path; section -1 keeps what follows the last slash, "42" for
    // ".../users/42".
    snapshot.id = JsonUtil::textOr(document, "name").section(QLatin1Char('/'), -1);
    if (snapshot.id.isEmpty())
        throw unexpected(QStringLiteral("document sans nom"));
    // A document without fields is valid and gives an existing snapshot with an empty map.
    const Json fields = document.value("fields", Json::object());
    if (!fields.is_object())
        throw unexpected(QStringLiteral("champs mal formés"));
    for (const auto& [key, value] : fields.items())
        snapshot.fields.insert(fromStd(key), decodeValue(value));
    return snapshot;
}

QCoro::Task<Json> DocumentStore::send(const QByteArray& verb, const QString& path, const Json& body, Ms timeout,
                                      bool* notFound)
{
    QUrl url = m_endpoint.baseUrl;
    // Segments are percent-encoded so that an id can only ever name itself.
    QString encoded;
    // Parentheses and the colon stay literal for "(default)" and ":commit". Other reserved
    // characters are encoded: "a b%" becomes "a%20b%25".
    for (const QString& segment : path.split(QLatin1Char('/')))
        encoded += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(segment, "():"));
    // StrictMode takes the path as already encoded; DecodedMode would encode the percent signs
    // again and turn "%20" into "%2520".
    url.setPath(m_endpoint.baseUrl.path() + QStringLiteral("/v1") + encoded, QUrl::StrictMode);

    // verb and body are references, so they are copied and serialised before the wait for a token,
    // the first possible suspension. A null body, as get() passes, gives an empty payload.
    const QByteArray method = verb;
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QString token;
    // With nobody signed in no token is asked for, and the request goes out anonymously.
    if (m_tokens && !m_tokens->currentUid().isEmpty())
        token = co_await m_tokens->idToken(false);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    const RestReply reply = co_await RestCall::send(m_network, request, method, payload, timeout);
    // Only a caller that passes notFound gets a 404 as a result; for the others it is an error
    // below. The pointer is written after suspensions, so its target must live until this task
    // ends.
    if (reply.status == 404 && notFound) {
        *notFound = true;
        co_return Json();
    }
    if (reply.status >= 400) {
        // A body that is not a JSON object leaves error empty, and the text falls back on the HTTP
        // number: a bare 502 gives "502" once trimmed. Otherwise it is the service's status and
        // the first line of its message.
        const Json error = reply.isJson && reply.body.is_object() ? reply.body.value("error", Json::object())
                                                                  : Json::object();
        const QString status = JsonUtil::textOr(error, "status", QString::number(reply.status));
        const QString message = JsonUtil::textOr(error, "message").section(QLatin1Char('\n'), 0, 0);
        throw RequestError::general(QStringLiteral("%1 %2").arg(status, message).trimmed());
    }
    if (!reply.isJson)
        throw unexpected(QStringLiteral("HTTP %1 sans JSON").arg(reply.status));
    co_return reply.body;
}

QCoro::Task<DocumentSnapshot> DocumentStore::get(const QString& collection, const QString& id, Ms timeout)
{
    // Copied because it is needed after the wait, when the caller's string may be gone.
    const QString documentId = id;
    const QString name = documentName(collection, id);
    bool notFound = false;
    const Json document = co_await send(QByteArrayLiteral("GET"), name, Json(), timeout, &notFound);
    // A missing document is an ordinary answer, with exists false and the id asked for, not an
    // exception.
    if (notFound)
        co_return DocumentSnapshot{documentId, false, {}};
    co_return snapshotOf(document);
}

QCoro::Task<> DocumentStore::commit(const QString& collection, const QString& id,
                                    const QVariantMap& fields, bool mustExist, Ms timeout)
{
    const QString name = documentName(collection, id);
    Json values = Json::object();
    Json mask = Json::array();
    Json transforms = Json::array();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        // A server timestamp has no value to send, so it becomes a transform and stays out of both
        // values and mask. {name: "A", seen: timestamp} gives fields {name}, mask ["name"] and one
        // transform on "seen".
        if (it.value().typeId() == qMetaTypeId<ServerTimestamp>()) {
            transforms.push_back({{"fieldPath", toStd(it.key())}, {"setToServerValue", "REQUEST_TIME"}});
        } else {
            values[toStd(it.key())] = encodeValue(it.value());
            // The mask names just the fields sent, so the stored document keeps its others.
            // Without it the write would replace the whole document.
            mask.push_back(toStd(it.key()));
        }
    }
    Json write = {{"update", {{"name", toStd(name)}, {"fields", values}}},
                  {"updateMask", {{"fieldPaths", mask}}}};
    if (!transforms.empty())
        write["updateTransforms"] = transforms;
    // Makes the service refuse the write when the document does not exist; without this condition
    // the write creates it.
    if (mustExist)
        write["currentDocument"] = {{"exists", true}};
    // Json::array() is spelled out because braces around a single Json can be read as that value
    // itself instead of a list of one.
    Json body = {{"writes", Json::array({write})}};
    const Json reply = co_await send(QByteArrayLiteral("POST"), databasePath() + QStringLiteral(":commit"),
                                     std::move(body), timeout);
    if (!reply.is_object() || !reply.contains("writeResults"))
        throw unexpected(QStringLiteral("écriture sans résultat"));
}

// Coroutines here take their arguments by reference and read them before
// the first suspension: GCC 12 mishandles temporaries passed by value into
// a coroutine's parameters.
QCoro::Task<> DocumentStore::setMerge(const QString& collection, const QString& id,
                                      const QVariantMap& fields, Ms timeout)
{
    // Not a coroutine itself: it hands back commit()'s task, whose references bind directly to the
    // caller's arguments.
    return commit(collection, id, fields, false, timeout);
}

QCoro::Task<> DocumentStore::update(const QString& collection, const QString& id,
                                    const QVariantMap& fields, Ms timeout)
{
    // A refusal because the document is missing reaches the awaiting caller as a RequestError.
    return commit(collection, id, fields, true, timeout);
}

QCoro::Task<QList<DocumentSnapshot>> DocumentStore::orderedDescending(const QString& collection, const QString& field,
                                                                      Ms timeout)
{
    // The name goes into the body here, not the path, but has to meet the same rule as elsewhere.
    checkSegment(collection);
    // Built in full before send(), so collection and field are not read after a suspension.
    const Json query = {{"structuredQuery",
                         {{"from", Json::array({{{"collectionId", toStd(collection)}}})},
                          {"orderBy", Json::array({{{"field", {{"fieldPath", toStd(field)}}},
                                                    {"direction", "DESCENDING"}}})}}}};
    const Json reply = co_await send(QByteArrayLiteral("POST"), databasePath() + QStringLiteral(":runQuery"), query, timeout);
    if (!reply.is_array())
        throw unexpected(QStringLiteral("résultat de requête mal formé"));
    QList<DocumentSnapshot> documents;
    for (const Json& item : reply) {
        if (!item.is_object())
            throw unexpected(QStringLiteral("résultat de requête mal formé"));
        // The reply can hold items with no document, as when nothing matches; they are skipped, so
        // an empty collection gives an empty list. The server's order is kept.
        if (item.contains("document"))
            documents << snapshotOf(item["document"]);
    }
    co_return documents;
}
