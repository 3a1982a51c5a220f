#pragma once
// The CRM's import and export dialog, as a state object the dialog owns:
// the loaded contacts exported to a CSV or vCard file or copied as CSV, and
// the contacts of a vCard file or a social network's CSV export read into a
// preview (duplicates of loaded contacts marked and unticked), then created
// one after another with a count of the progress.
//
// Files are size-checked before they are read, and the candidates are built
// on a worker thread (the readers are pure), so that a file of thousands of
// cards does not freeze the screen. The dialog's stage moves menu →
// preview → importing → done; an import runs once (a second press, or a
// second file while one is read, does nothing). Once the dialog is gone
// (`dismiss`, or the object deleted with it), what comes back changes
// nothing of it; an import under way still creates every contact and
// reloads the list.

#include "core/json.h"
#include "core/models/crm_import_candidate.h"
#include "crm_import_candidate_model.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqml.h>

class CrmProvider;

class CrmImportExport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "menu", "preview", "importing" or "done".
    Q_PROPERTY(QString stage READ stage NOTIFY stageChanged)
    // The menu's error banner; "" for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // True while a picked file is being read into candidates.
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
    Q_PROPERTY(int contactCount READ contactCount NOTIFY contactsChanged)
    Q_PROPERTY(QString exportHeading READ exportHeading NOTIFY contactsChanged)
    Q_PROPERTY(CrmImportCandidateModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY candidatesChanged)
    Q_PROPERTY(QString duplicateNotice READ duplicateNotice NOTIFY candidatesChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY candidatesChanged)
    Q_PROPERTY(QString importButtonText READ importButtonText NOTIFY candidatesChanged)
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    Q_PROPERTY(QString importedText READ importedText NOTIFY stageChanged)
    Q_PROPERTY(QString failedText READ failedText NOTIFY stageChanged)
public:
    enum class Stage { menu, preview, importing, done };
    enum class Source { vcard, socialCsv };

    // A vCard or CSV file larger than this is refused before it is read.
    static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr int kCopiedMs = 4000;

    // On the registry's holder.
    explicit CrmImportExport(QObject* parent = nullptr);
    CrmImportExport(CrmProvider* crm, QObject* parent);

    QString stage() const;
    Stage stageValue() const { return m_stage; }
    const QString& error() const { return m_error; }
    bool reading() const { return m_reading; }
    int contactCount() const;
    QString exportHeading() const;
    CrmImportCandidateModel* candidates() { return &m_candidates; }
    QString previewTitle() const;
    QString duplicateNotice() const;
    QString selectionText() const;
    QString importButtonText() const;
    int progress() const { return m_progress; }
    int total() const { return m_total; }
    int importedCount() const { return m_importedCount; }
    int failedCount() const { return m_failedCount; }
    QString importedText() const;
    QString failedText() const;
    // Tests shorten the size limit of a read file.
    void setMaxFileBytes(qint64 bytes) { m_maxFileBytes = bytes; }

    // The dialog closed: nothing that comes back changes or shows anything.
    Q_INVOKABLE void dismiss() { m_dismissed = true; }
    bool dismissed() const { return m_dismissed; }
    // Asks the dialog to close (used by the daemon import too).
    void requestClose();

    Q_INVOKABLE void exportCsv() { _exportCsv(); }
    Q_INVOKABLE void exportVcf() { _exportVcf(); }
    Q_INVOKABLE void copyCsv();
    Q_INVOKABLE void pickVcard() { _pick(Source::vcard); }
    Q_INVOKABLE void pickSocialCsv() { _pick(Source::socialCsv); }
    // The preview's back arrow (the banner cleared too) and its "Annuler".
    Q_INVOKABLE void backToMenu();
    Q_INVOKABLE void cancelPreview();
    Q_INVOKABLE void startImport() { _import(); }

    QCoro::Task<> _exportCsv();
    QCoro::Task<> _exportVcf();
    QCoro::Task<> _pick(Source source);
    QCoro::Task<> _import();

    // The "crm.create" parameters of a candidate, in the daemon's key order.
    static Json createParamsOf(const ImportCandidate& candidate);
    // The candidates of a file's bytes, duplicates of `contacts` marked; a
    // failure's text when the bytes are not UTF-8 text. Pure: it runs on a
    // worker thread.
    struct Read {
        QList<ImportCandidate> candidates;
        QString failure;
    };
    static Read readCandidates(const QByteArray& bytes, Source source,
                               const QList<CrmContact>& contacts);
    // readCandidates on a worker thread.
    static QFuture<Read> readLater(QByteArray bytes, Source source, QList<CrmContact> contacts);
    // The part of a path after its last "/" or "\".
    static QString lastPathPart(const QString& path);

Q_SIGNALS:
    void stageChanged();
    void errorChanged();
    void readingChanged();
    void contactsChanged();
    void candidatesChanged();
    void progressChanged();
    // A snack bar for the screen: tone "" or "success"; an action label
    // ("" none); 0 ms keeps it until it is dismissed.
    void snackRequested(const QString& text, const QString& tone, const QString& action,
                        int durationMs);
    void closeRequested();

private:
    bool gone() const { return m_dismissed; }
    void setStage(Stage stage);
    void setError(const QString& error);
    QCoro::Task<> _saveFile(const QString& name, const QByteArray& bytes);

    QPointer<CrmProvider> m_crm;
    Stage m_stage = Stage::menu;
    QString m_error;
    bool m_reading = false;
    bool m_dismissed = false;
    CrmImportCandidateModel m_candidates;
    int m_progress = 0;
    int m_total = 0;
    int m_importedCount = 0;
    int m_failedCount = 0;
    qint64 m_maxFileBytes = kMaxFileBytes;
};
