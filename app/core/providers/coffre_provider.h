#pragma once
// The document vault of the signed-in account, kept in step with the daemon
// ("coffre.*" methods): the stored documents, replaced by each successful
// "coffre.list", and the additions, changes and deletions; the analysis of a
// PDF and the accounting export go through here too. The upload's file
// choice and the download (a copy of the stored file to a place the user
// chooses) work on the local disk.
//
// The list follows the account through ListRefresh (one list request in
// flight, emptied when another account signs in). Every request carries the
// account it was made for: a reply or a failure that comes back after a
// sign-out or a change of account is dropped. One document the daemon sends
// that cannot be read is logged and left out; the others are still shown.
// The holder never fails outwards: a failure keeps its message in `error`
// and leaves the previous list.

#include "core/json.h"
#include "core/json_element.h"
#include "core/models/coffre_document.h"
#include "core/providers/list_refresh.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <optional>

class DaemonProvider;

class CoffreProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList documents READ documentsForQml NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The last failure's message, "" when none.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    // A picked file above this size is refused before it is read.
    static constexpr qint64 kMaxUploadBytes = 10 * 1024 * 1024;

    // A document to store: everything "coffre.add" sends.
    struct NewDocument {
        QString nom;
        QString extension;
        QByteArray content;
        QString categorie;
        QString notes;
        qint64 dateUnix = 0;
        QStringList tags;
    };

    explicit CoffreProvider(DaemonProvider& daemon, QObject* parent = nullptr);
    ~CoffreProvider() override;

    // In the order of the last "coffre.list" reply.
    const QList<CoffreDocument>& documents() const { return m_documents; }
    bool isLoading() const { return m_list.isLoading(); }
    const std::optional<QString>& error() const { return m_error; }

    // Sends "coffre.list" (or joins the load under way); nothing offline.
    QCoro::Task<> refresh() { return m_list.refresh(); }

    // Asks for one file (FileDialogs), reads it through PickedFile (at most
    // kMaxUploadBytes) and stores it under `categorie`, dated now. None when
    // cancelled, when the file cannot be read or is too large (with its
    // message), or when the storing failed.
    QCoro::Task<std::optional<CoffreDocument>> pickAndUpload(const QString& categorie);
    // The path's file as pickAndUpload stores it.
    QCoro::Task<std::optional<CoffreDocument>> uploadFile(const QString& path,
                                                          const QString& categorie);
    // "coffre.add", then the reload of the list; the new document, or none
    // after a failure (offline: "Daemon non connecté").
    QCoro::Task<std::optional<CoffreDocument>> upload(NewDocument document);
    // "coffre.update" {"id", then `fields` in their order}, then the reload.
    QCoro::Task<std::optional<CoffreDocument>> updateDocument(const QString& id, const Json& fields);
    // "coffre.delete"; on success the document leaves the list at once.
    QCoro::Task<bool> deleteDocument(const QString& id);
    // "coffre.open": the daemon opens the stored file on the desktop.
    QCoro::Task<> openDocument(const QString& id);
    // "coffre.analyze_pdf": the analysis object, or none (with the message
    // in `error`; offline "Daemon non connecté.").
    QCoro::Task<std::optional<Json>> analyzePdf(const QByteArray& pdf);
    // Copies the stored file to a path the user chooses; works offline.
    QCoro::Task<std::optional<QString>> downloadDocument(const CoffreDocument& doc);
    // Asks for a folder (FileDialogs::chooseFolder), then "export.comptabilite"
    // {"destination"}: the daemon's summary (an empty object when it sent
    // none), or none when offline (no dialog then), cancelled or failed
    // (with the message in `error`).
    QCoro::Task<std::optional<Json>> exportComptabilite();

    // All documents for an empty id, else those of exactly that category.
    QList<CoffreDocument> byCategorie(const QString& categorie) const;
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void refreshInBackground() { refresh(); }
    Q_INVOKABLE void openInBackground(const QString& id) { openDocument(id); }

    void dispose();

    // "result"."documents" of a "coffre.list" reply; an element that cannot
    // be read is logged and left out (`skipped` counts them). Throws
    // ReplyShape::Error when the reply itself has the wrong shape.
    static QList<CoffreDocument> documentsOfReply(const Json& reply, int* skipped = nullptr);
    static QList<CoffreDocument> documentsOfReply(const JsonUtil::Document& reply,
                                                  int* skipped = nullptr);
    // "facture.2024.PDF" → {"facture.2024", "pdf"}; without a dot the whole
    // name and "bin".
    static std::pair<QString, QString> splitFileName(const QString& fileName);
    // The message every offline operation keeps.
    static QString offlineMessage() { return QStringLiteral("Daemon non connecté"); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> _listOnce(quint64 epoch);
    QCoro::Task<std::optional<CoffreDocument>> _documentOperation(QString method, Json params);
    // Keeps the failure of a request made at `epoch`, unless the account
    // has changed since.
    void _fail(const QString& message, const QString& what, quint64 epoch);
    void _setError(const QString& message);
    QVariantList documentsForQml() const;
    QString errorText() const { return m_error.value_or(QString()); }

    DaemonProvider& m_daemon;
    QList<CoffreDocument> m_documents;
    std::optional<QString> m_error;
    ListRefresh m_list;
};
