#pragma once
// What the vault screen does beyond laying out: the search and the six tabs
// ("Tous", then the five categories) as lists, the empty texts, and the
// actions of the screen, each ending in a message of snackRequested:
// the upload (a category first, then the file), the download (with "Ouvrir",
// which shows the folder of the saved copy), opening and deleting a
// document, the PDF import with analysis (the file, the daemon's analysis,
// the review in the import dialog, the storage in the vault, then the
// cash-flow entry through TresorerieProvider::addEntry) and the accounting
// export (the folder, the summary, the folder shown, the accountant's
// e-mail drafted by "devis.create_draft").
//
// Lives with the screen: an operation that ends after the screen closed
// shows nothing. Folders are shown through LinkPolicy::openFolder (an
// existing folder only, handed over as one local address).

#include "coffre_document_list_model.h"
#include "coffre_export.h"
#include "pdf_import_dialog_state.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqml.h>
#include <array>
#include <functional>

class CoffreProvider;
class DaemonProvider;
class TresorerieProvider;

class CoffreScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The search as typed, without blanks around it.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QStringList tabLabels READ tabLabels CONSTANT)
    Q_PROPERTY(QStringList tabIcons READ tabIcons CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    // The holder's last failure, "" when none: the banner.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The five categories, for the category dialog.
    Q_PROPERTY(QStringList categorieIds READ categorieIds CONSTANT)
    Q_PROPERTY(QStringList categorieLabels READ categorieLabels CONSTANT)
    Q_PROPERTY(QStringList categorieIcons READ categorieIcons CONSTANT)
    // The import under review (null when none).
    Q_PROPERTY(PdfImportDialogState* importForm READ importForm NOTIFY importFormChanged)
    // The last export's folder and rows, for its result dialog.
    Q_PROPERTY(QString exportChemin READ exportChemin NOTIFY exportChanged)
    Q_PROPERTY(QVariantList exportStats READ exportStats NOTIFY exportChanged)
public:
    static constexpr int kTabCount = 6;

    // On the registry's holders.
    explicit CoffreScreenState(QObject* parent = nullptr);
    CoffreScreenState(CoffreProvider& vault, TresorerieProvider& ledger, DaemonProvider& daemon,
                      QObject* parent = nullptr);
    ~CoffreScreenState() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& typed);
    static QStringList tabLabels();
    static QStringList tabIcons();
    // The category of a tab: "" for "Tous".
    static QString categorieOfTab(int tab);
    // The list of a tab (null outside 0 to 5).
    Q_INVOKABLE CoffreDocumentListModel* page(int tab);
    bool isLoading() const;
    QString error() const;
    static QStringList categorieIds();
    static QStringList categorieLabels();
    static QStringList categorieIcons();
    PdfImportDialogState* importForm() const { return m_importForm; }
    const CoffreExportSummary& lastExport() const { return m_export; }
    QString exportChemin() const { return m_export.chemin; }
    QVariantList exportStats() const { return m_export.stats(); }

    // The documents of one tab through the search: by name, else notes,
    // else a tag, ignoring case (not the extension, category, date or size).
    static QList<CoffreDocument> filtered(const QList<CoffreDocument>& documents,
                                          const QString& query);
    // "Aucun document dans le coffre" ("Tous") or "… dans cette catégorie".
    Q_INVOKABLE static QString emptyText(int tab);
    // The deletion's question: "\"facture.pdf\" sera supprimé définitivement (2 Ko).".
    Q_INVOKABLE static QString deleteText(const QVariant& document);
    // The folder of a path: up to its last "\" (else its last "/").
    static QString folderOf(const QString& path);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void openDocument(const QVariant& document);
    // After the category dialog: the file dialog, then the upload.
    Q_INVOKABLE void upload(const QString& categorie);
    // After the confirmation.
    Q_INVOKABLE void deleteDocument(const QVariant& document);
    Q_INVOKABLE void download(const QVariant& document);
    Q_INVOKABLE void importPdf();
    Q_INVOKABLE void exportComptabilite();
    // "Ouvrir le dossier" of the export's result.
    Q_INVOKABLE void openExportFolder();
    // Whether the accountant's address may be used: trimmed, with a "@".
    Q_INVOKABLE static bool acceptsAddress(const QString& typed);
    // The draft of the last export's e-mail to that address.
    Q_INVOKABLE void emailComptable(const QString& address);
    // The action of the last message that had one was used.
    Q_INVOKABLE void snackActionUsed();

    // The awaitable forms (tests).
    QCoro::Task<> _upload(const QString& categorie);
    QCoro::Task<> _download(const CoffreDocument& document);
    // Up to the import dialog (importForm set), or the message that stops it.
    QCoro::Task<> _importPdf();
    // The reviewed import: stored in the vault, then booked.
    QCoro::Task<> _storeImport(const PdfImportData& answer);
    QCoro::Task<> _exportComptabilite();
    QCoro::Task<> _emailComptable(const QString& address, const CoffreExportSummary& summary);
    // The folder shown for "Ouvrir" (after a download) and "Ouvrir le dossier".
    QCoro::Task<bool> _openFolder(const QString& folder);

Q_SIGNALS:
    void changed();
    // `tone` "success", "error" or ""; `durationMs` 0: the bar stays until
    // its action or close is used.
    void snackRequested(const QString& text, const QString& tone, const QString& actionText,
                        int durationMs);
    // A message with a small progress indicator, until snackHidden().
    void busySnackRequested(const QString& text, int durationMs);
    void snackHidden();
    void importFormChanged();
    void exportChanged();
    // An export succeeded: its result dialog opens.
    void exportSucceeded();

private:
    void rebuild();
    void say(const QString& text, const QString& tone, int durationMs,
             const QString& actionText = {}, std::function<void()> action = {});
    void endImport();

    CoffreProvider& m_vault;
    TresorerieProvider& m_ledger;
    DaemonProvider& m_daemon;
    QString m_query;
    std::array<CoffreDocumentListModel, kTabCount> m_pages;
    QPointer<PdfImportDialogState> m_importForm;
    // From the file dialog to the review: a second press starts nothing.
    bool m_importRunning = false;
    QString m_importFileName;
    QByteArray m_importBytes;
    CoffreExportSummary m_export;
    std::function<void()> m_snackAction;
};
