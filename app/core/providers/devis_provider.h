#pragma once
// The signed-in account's quotes, invoices and credit notes, and its
// document templates, kept in step with the daemon ("devis.*" methods).
//
// The list is replaced whole by each successful refresh (the reply of the
// latest refresh wins), loses an entry by a successful deletion and is
// emptied at sign-out; a failure never removes data. Every operation that
// fails keeps the failure's message in `error` (the link being down
// included: "Daemon non connecté"); `error` is cleared at the start of each
// refresh and at sign-out.
//
// C++ callers await the QCoro tasks; QML calls the `...Async` forms, which
// return a task QML continues with `.then(result => ...)` (a document or
// template value, true/false, or null on failure).

#include "core/json.h"
#include "core/json_element.h"
#include "core/models/devis_document.h"
#include "core/models/devis_template.h"

#include <QCoroQmlTask>
#include <QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

class DaemonProvider;

class DevisProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList documents READ documentsForQml NOTIFY changed)
    Q_PROPERTY(QVariantList devis READ devisForQml NOTIFY changed)
    Q_PROPERTY(QVariantList factures READ facturesForQml NOTIFY changed)
    Q_PROPERTY(QVariantList avoirs READ avoirsForQml NOTIFY changed)
    Q_PROPERTY(
        QVariantList facturesEnRetardAvecEmail READ facturesEnRetardAvecEmailForQml NOTIFY changed)
    Q_PROPERTY(int devisEnAttente READ devisEnAttente NOTIFY changed)
    Q_PROPERTY(double caFacture READ caFacture NOTIFY changed)
    Q_PROPERTY(double caEnAttente READ caEnAttente NOTIFY changed)
    Q_PROPERTY(double caEnRetard READ caEnRetard NOTIFY changed)
    Q_PROPERTY(QVariantList templates READ templatesForQml NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The last failure's message, "" when none.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    explicit DevisProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~DevisProvider() override;

    // All documents, in the order of the last "devis.list" reply.
    const QList<DevisDocument>& documents() const { return m_documents; }
    // Views computed from `documents` at each call, in its order; sums
    // unrounded. Credit notes count in none of the amounts.
    QList<DevisDocument> devis() const;
    QList<DevisDocument> factures() const;
    QList<DevisDocument> avoirs() const;
    // Overdue invoices whose client e-mail is not empty.
    QList<DevisDocument> facturesEnRetardAvecEmail() const;
    // Quotes whose status is "envoyé".
    int devisEnAttente() const;
    // Σ totalTtc of the invoices "payée" / "envoyée" / overdue and neither
    // "payée" nor "annulée".
    double caFacture() const;
    double caEnAttente() const;
    double caEnRetard() const;

    // A snapshot: a later reload does not change it.
    QList<DevisTemplate> templates() const { return m_templates; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }

    // Sends "devis.refresh_statuses" (not awaited) and "devis.list". Does
    // nothing while the link is down.
    QCoro::Task<> refresh();
    // The document, or nullopt on any failure.
    QCoro::Task<std::optional<DevisDocument>> getDocument(const QString& id);
    // "devis.create" with `fields` as params, unchanged; then a refresh.
    QCoro::Task<std::optional<DevisDocument>> createDocument(const Json& fields);
    // "devis.update" with {"id": id} followed by `fields` in their order;
    // then a refresh. Like the other operations below, a reply without the
    // document is a failure.
    QCoro::Task<std::optional<DevisDocument>> updateDocument(const QString& id, const Json& fields);
    // Removes the document locally once the daemon has deleted it.
    QCoro::Task<bool> deleteDocument(const QString& id);
    QCoro::Task<std::optional<DevisDocument>> duplicateDocument(const QString& id);
    // "devis.to_facture": the invoice made from the quote, due in
    // `echeanceJours` days.
    QCoro::Task<std::optional<DevisDocument>> convertToFacture(const QString& id,
                                                               int echeanceJours);

    // Replaces `templates`; a failure is silent and keeps them.
    QCoro::Task<> loadTemplates();
    // Stores a new template, then reloads the list. The saved template when
    // the daemon accepted it (the reloaded one of that name, else the one
    // given), nullopt on failure.
    QCoro::Task<std::optional<DevisTemplate>> saveTemplate(const DevisTemplate& fields);
    // True when the daemon deleted it (then removed locally).
    QCoro::Task<bool> deleteTemplate(const QString& id);

    // Stops following the link and its finished tools.
    void dispose();

    // --- the QML forms ---
    Q_INVOKABLE QCoro::QmlTask refreshAsync();
    Q_INVOKABLE QCoro::QmlTask getDocumentAsync(const QString& id);
    Q_INVOKABLE QCoro::QmlTask createDocumentAsync(const QVariantMap& fields);
    Q_INVOKABLE QCoro::QmlTask updateDocumentAsync(const QString& id, const QVariantMap& fields);
    Q_INVOKABLE QCoro::QmlTask deleteDocumentAsync(const QString& id);
    Q_INVOKABLE QCoro::QmlTask duplicateDocumentAsync(const QString& id);
    Q_INVOKABLE QCoro::QmlTask convertToFactureAsync(const QString& id, int echeanceJours);
    Q_INVOKABLE QCoro::QmlTask loadTemplatesAsync();
    // `lignes`: devisLigne values or objects with the wire keys.
    Q_INVOKABLE QCoro::QmlTask saveTemplateAsync(const QString& name, const QString& typeDoc,
                                                 const QString& objet, const QVariantList& lignes,
                                                 const QString& notes, int validiteJours,
                                                 double tauxTvaDefaut);
    Q_INVOKABLE QCoro::QmlTask deleteTemplateAsync(const QString& id);

    // The document of a reply's result (absent or null: the all-defaults
    // document); throws ReplyShape::Error on a wrong shape.
    static DevisDocument documentOfReply(const Json& reply);
    // "result"."documents" of a "devis.list" reply, each read as a document.
    static QList<DevisDocument> documentsOfReply(const Json& reply);
    static QList<DevisDocument> documentsOfReply(const JsonUtil::Document& reply);
    static QList<DevisTemplate> templatesOfReply(const Json& reply);

Q_SIGNALS:
    void changed();

private:
    void _onDaemonChanged();
    void _onToolDone(const QString& tool);
    void _onIdTokenChanged();
    void _refreshStatuses();
    // Sends one request and reads the document of its reply, then awaits a
    // refresh; sets `error` on failure, a reply without a document (absent,
    // null, or without an id) included.
    QCoro::Task<std::optional<DevisDocument>> _documentOperation(const QString& method,
                                                                 const Json& params);
    // Sends a deletion by id; true once the daemon accepted it.
    QCoro::Task<bool> _sendDeletion(const QString& method, const QString& id);
    void _fail(const QString& message);
    bool _checkConnected();

    QVariantList documentsForQml() const;
    QVariantList devisForQml() const;
    QVariantList facturesForQml() const;
    QVariantList avoirsForQml() const;
    QVariantList facturesEnRetardAvecEmailForQml() const;
    QVariantList templatesForQml() const;
    QString errorText() const { return m_error.value_or(QString()); }

    DaemonProvider& m_daemon;
    QList<DevisDocument> m_documents;
    QList<DevisTemplate> m_templates;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QMetaObject::Connection _toolSub;
    // Raised by each refresh and by sign-out: a reply for an older value is
    // dropped (a newer refresh, or another account, owns the list now).
    quint64 m_refreshGeneration = 0;
    // The same for the template list.
    quint64 m_templatesGeneration = 0;
};
