#pragma once
// The client of the document database's REST interface, for the few
// operations the application needs on one collection: read a document, set
// fields with merge, update an existing document, server timestamps, and the
// whole collection ordered by one field, descending. Every request carries
// the signed-in user's identity token as bearer. Failures throw RequestError
// (general, or timeout when the given time-out ran out).

#include "core/json.h"

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <chrono>

class IdentityService;

struct DocumentEndpoint {
    QUrl baseUrl;     // e.g. https://firestore.googleapis.com
    QString projectId;
};

struct DocumentSnapshot {
    QString id;
    bool exists = false;
    QVariantMap fields; // timestamps as QDateTime (UTC), integers as qlonglong
};

// The value that stands for "the database's own time of the write".
struct ServerTimestamp {};
Q_DECLARE_METATYPE(ServerTimestamp)

class DocumentStore : public QObject {
    Q_OBJECT
public:
    using Ms = std::chrono::milliseconds;
    static constexpr std::chrono::seconds kRequestTimeout{30};

    DocumentStore(DocumentEndpoint endpoint, IdentityService* tokens, QObject* parent = nullptr);

    // The document store of the run (set by main, or by a test).
    static DocumentStore* instance();
    static void setInstance(DocumentStore* store);

    static QVariant serverTimestamp();

    // Arguments of every call are read before its first suspension.
    QCoro::Task<DocumentSnapshot> get(const QString& collection, const QString& id,
                                      Ms timeout = kRequestTimeout);
    // Writes `fields` and keeps the document's other fields; creates it when missing.
    QCoro::Task<> setMerge(const QString& collection, const QString& id, const QVariantMap& fields,
                           Ms timeout = kRequestTimeout);
    // Like setMerge, but fails when the document does not exist.
    QCoro::Task<> update(const QString& collection, const QString& id, const QVariantMap& fields,
                         Ms timeout = kRequestTimeout);
    // Every document that has `field`, ordered by it, highest first.
    QCoro::Task<QList<DocumentSnapshot>> orderedDescending(const QString& collection, const QString& field,
                                                           Ms timeout = kRequestTimeout);

    // The wire form of a value and back; decodeValue throws RequestError on
    // a value it does not know.
    static Json encodeValue(const QVariant& value);
    static QVariant decodeValue(const Json& value);

private:
    QString databasePath() const;
    QString documentName(const QString& collection, const QString& id) const;
    QCoro::Task<Json> send(const QByteArray& verb, const QString& path, const Json& body, Ms timeout,
                           bool* notFound = nullptr);
    QCoro::Task<> commit(const QString& collection, const QString& id, const QVariantMap& fields,
                         bool mustExist, Ms timeout);
    static DocumentSnapshot snapshotOf(const Json& document);

    DocumentEndpoint m_endpoint;
    QPointer<IdentityService> m_tokens;
    QNetworkAccessManager m_network;
};
