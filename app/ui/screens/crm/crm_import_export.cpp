/*
 * Drives the import/export dialog. An export turns the provider's contacts into CSV or vCard text,
 * puts it in a file or on the clipboard, then asks the dialog to close. An import moves through
 * stages: _pick() reads a file and has it parsed on a worker thread, the candidate model holds the
 * result for the preview, and _import() creates the ticked contacts one by one. The coroutines
 * take copies of what they need and look after their waits whether the dialog is still there,
 * since it can close at any of them.
 */
#include "crm_import_export.h"

#include "core/log.h"
#include "core/platform/clipboard.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "core/request_error.h"
#include "core/services/crm_csv.h"
#include "core/services/vcard.h"

#include <QSaveFile>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace {

// "s" from two on (0 and 1 take the singular).
QString plural(int n)
{
    return n >= 2 ? QStringLiteral("s") : QString();
}

QString countOf(int n, const char* word)
{
    // The word is given in the singular and may hold accents, hence fromUtf8(): 1 gives "1 échec",
    // 3 gives "3 échecs".
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word) + plural(n);
}

const QString kReadFailure = QStringLiteral("Impossible de lire le fichier : ");

} // namespace

CrmImportExport::CrmImportExport(QObject* parent)
    : CrmImportExport(&HolderRegistry::instance().crm(), parent)
{
}

CrmImportExport::CrmImportExport(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
    if (m_crm)
        connect(m_crm, &CrmProvider::changed, this, &CrmImportExport::contactsChanged);
    // Passes on every tick and every new list, so the texts built from the model's totals can
    // follow.
    connect(&m_candidates, &CrmImportCandidateModel::countsChanged, this,
            &CrmImportExport::candidatesChanged);
}

QString CrmImportExport::stage() const
{
    switch (m_stage) {
    case Stage::menu:
        return QStringLiteral("menu");
    case Stage::preview:
        return QStringLiteral("preview");
    case Stage::importing:
        return QStringLiteral("importing");
    case Stage::done:
        return QStringLiteral("done");
    }
    // Reached only by a value outside the enum. The switch has no default, which lets the compiler
    // warn when a new stage is not handled.
    return {};
}

int CrmImportExport::contactCount() const
{
    // Counts 0 without a provider. The exports and copyCsv() rely on it: they stop at 0 before
    // they dereference m_crm.
    return m_crm ? int(m_crm->contacts().size()) : 0;
}

QString CrmImportExport::exportHeading() const
{
    return QStringLiteral("📤  Exporter (") + countOf(contactCount(), "contact") +
           QLatin1Char(')');
}

QString CrmImportExport::previewTitle() const
{
    const int n = m_candidates.rowCount();
    return countOf(n, "contact") + QStringLiteral(" trouvé") + plural(n);
}

QString CrmImportExport::duplicateNotice() const
{
    const int d = m_candidates.duplicateCount();
    const QString s = plural(d);
    // Four words agree with the number: 1 gives "1 doublon détecté, décoché par défaut", 2 gives
    // "2 doublons détectés, décochés par défaut".
    return QString::number(d) + QStringLiteral(" doublon") + s + QStringLiteral(" détecté") + s +
           QStringLiteral(", décoché") + s + QStringLiteral(" par défaut");
}

QString CrmImportExport::selectionText() const
{
    const int s = m_candidates.selectedCount();
    return QString::number(s) + QStringLiteral(" sélectionné") + plural(s);
}

QString CrmImportExport::importButtonText() const
{
    return QStringLiteral("Importer (%1)").arg(m_candidates.selectedCount());
}

QString CrmImportExport::importedText() const
{
    return countOf(m_importedCount, "contact") + QStringLiteral(" importé") +
           plural(m_importedCount);
}

QString CrmImportExport::failedText() const
{
    return m_failedCount > 0 ? countOf(m_failedCount, "échec") : QString();
}

void CrmImportExport::requestClose()
{
    Q_EMIT closeRequested();
}

void CrmImportExport::setStage(Stage stage)
{
    m_stage = stage;
    Q_EMIT stageChanged();
}

void CrmImportExport::setError(const QString& error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString CrmImportExport::lastPathPart(const QString& path)
{
    // Takes the later of the two separators. With neither, both searches give -1 and mid(0)
    // returns the whole path.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// --- Export -----------------------------------------------------------------

QCoro::Task<> CrmImportExport::_exportCsv()
{
    // The empty name tells _saveFile() to end at once, so the caller still gets a task to wait on.
    if (contactCount() == 0)
        return _saveFile({}, {});
    // The text is built before the file dialog opens: contacts that change while the user chooses
    // a place are not in the file.
    return _saveFile(QStringLiteral("contacts_crm.csv"), CrmCsv::toCsv(m_crm->contacts()).toUtf8());
}

QCoro::Task<> CrmImportExport::_exportVcf()
{
    if (contactCount() == 0)
        return _saveFile({}, {});
    return _saveFile(QStringLiteral("contacts_crm.vcf"), Vcard::toVcf(m_crm->contacts()).toUtf8());
}

QCoro::Task<> CrmImportExport::_saveFile(const QString& nameGiven, const QByteArray& bytesGiven)
{
    // The callers pass temporaries and return while the task may still be waiting, so both are
    // copied before the first wait.
    const QString name = nameGiven;
    const QByteArray bytes = bytesGiven;
    if (name.isEmpty())
        co_return; // nothing to export
    QPointer<CrmImportExport> self(this);
    std::optional<QString> chosen;
    try {
        chosen = co_await FileDialogs::instance().saveFile(QStringLiteral("Enregistrer l'export CRM"),
                                                           name);
    } catch (const std::exception& e) {
        if (self && !gone())
            setError(QStringLiteral("Erreur export : ") + RequestError::messageOf(e));
        co_return;
    }
    // Nothing is written when no path was chosen or when the dialog closed while the file picker
    // was open.
    if (!chosen || !self || gone())
        co_return;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
    // write leaves an existing file of that name as it was.
    QSaveFile out(*chosen);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        const QString why = out.errorString();
        Log::line(u"CrmImportExport", QStringLiteral("Export impossible vers %1 : %2").arg(*chosen, why));
        setError(QStringLiteral("Erreur export : ") + why);
        co_return;
    }
    Q_EMIT snackRequested(QStringLiteral("Exporté : ") + lastPathPart(*chosen), QString(),
                          QStringLiteral("OK"), 0);
    Q_EMIT closeRequested();
}

void CrmImportExport::copyCsv()
{
    if (contactCount() == 0)
        return;
    Clipboard::instance().setText(CrmCsv::toCsv(m_crm->contacts()));
    Q_EMIT snackRequested(QStringLiteral("CSV copié dans le presse-papier"), QString(), QString(),
                          kCopiedMs);
    Q_EMIT closeRequested();
}

// --- Import from a file -------------------------------------------------------

CrmImportExport::Read CrmImportExport::readCandidates(const QByteArray& bytes, Source source,
                                                       const QList<CrmContact>& contacts)
{
    // Works on its arguments alone, which is what lets readLater() run it on another thread.
    Read read;
    QStringDecoder decode(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() means something only after
    // it.
    const QString text = decode(bytes);
    // Invalid bytes would otherwise arrive as replacement characters inside names; the whole file
    // is refused instead.
    if (decode.hasError()) {
        read.failure = QStringLiteral("le fichier n'est pas un texte UTF-8 valide");
        return read;
    }
    read.candidates =
        source == Source::vcard ? Vcard::parseVcf(text) : CrmCsv::parseLinkedinCsv(text);
    detectDuplicates(read.candidates, contacts);
    return read;
}

// Started outside the coroutine: GCC 12 mishandles a lambda's captures
// built inside a co_await expression.
QFuture<CrmImportExport::Read> CrmImportExport::readLater(QByteArray bytes, Source source,
                                                          QList<CrmContact> contacts)
{
    // The lambda owns the bytes and the contacts and does not capture this, so the dialog may be
    // deleted while the worker is still parsing.
    return QtConcurrent::run([bytes = std::move(bytes), source, contacts = std::move(contacts)] {
        return readCandidates(bytes, source, contacts);
    });
}

QCoro::Task<> CrmImportExport::_pick(Source source)
{
    if (m_stage != Stage::menu || m_reading)
        co_return;
    QPointer<CrmImportExport> self(this);
    const bool vcard = source == Source::vcard;
    const QString title = vcard ? QStringLiteral("Choisir un fichier vCard (.vcf)")
                                : QStringLiteral("Choisir un export LinkedIn (.csv)");
    const QStringList extensions{vcard ? QStringLiteral("vcf") : QStringLiteral("csv")};
    QStringList paths;
    try {
        paths = co_await FileDialogs::instance().openFiles(title, false, extensions);
    } catch (const std::exception& e) {
        if (self && !gone())
            setError(kReadFailure + RequestError::messageOf(e));
        co_return;
    }
    // Asked again because neither the stage nor m_reading changes while a picker is open: another
    // pick may have started reading, or reached the preview, in the meantime.
    if (!self || gone() || paths.isEmpty() || m_reading || m_stage != Stage::menu)
        co_return;

    // The file is read on this thread; only the decoding, the parsing and the duplicate search go
    // to the worker.
    PickedFile picked = PickedFile::read(paths.first(), m_maxFileBytes);
    if (picked.status == PickedFile::Status::tooLarge) {
        // A whole division: a limit of 10485760 bytes shows as 10, and a fraction of a megabyte is
        // dropped.
        setError(kReadFailure + QStringLiteral("fichier trop volumineux (plus de %1 Mo)")
                                    .arg(m_maxFileBytes / (1024 * 1024)));
        co_return;
    }
    if (picked.status == PickedFile::Status::unreadable) {
        setError(kReadFailure + picked.error);
        co_return;
    }

    // Set before the wait, so that a further _pick() is turned away until this file is parsed.
    m_reading = true;
    Q_EMIT readingChanged();
    // Copied here so that the worker never reads the provider, which may change its contacts
    // meanwhile.
    const QList<CrmContact> contacts = m_crm ? m_crm->contacts() : QList<CrmContact>{};
    QFuture<Read> reading = readLater(std::move(picked.bytes), source, contacts);
    Read read = co_await reading;
    if (!self || gone())
        co_return;
    // Reset ahead of the checks below, so a file that fails or holds no contact leaves the menu
    // ready for another pick.
    m_reading = false;
    Q_EMIT readingChanged();
    if (!read.failure.isEmpty()) {
        setError(kReadFailure + read.failure);
        co_return;
    }
    if (read.candidates.isEmpty()) {
        setError(QStringLiteral("Aucun contact trouvé dans ce fichier."));
        co_return;
    }
    // The model is filled before the stage changes, so the preview opens on its rows. Clearing the
    // error removes what an earlier failed pick left.
    m_candidates.setCandidates(std::move(read.candidates));
    setError({});
    setStage(Stage::preview);
}

void CrmImportExport::backToMenu()
{
    // Only a preview can be left this way; a running import keeps its stage and its candidates.
    if (m_stage != Stage::preview)
        return;
    m_candidates.setCandidates({});
    setError({});
    setStage(Stage::menu);
}

void CrmImportExport::cancelPreview()
{
    if (m_stage != Stage::preview)
        return;
    // The same way back as backToMenu(), except that the error text is not touched.
    m_candidates.setCandidates({});
    setStage(Stage::menu);
}

Json CrmImportExport::createParamsOf(const ImportCandidate& c)
{
    // Fields the file did not fill are sent as empty strings, not left out. Status, relation and
    // category are the ones the contact form starts a new contact with.
    Json params = Json::object();
    params["first_name"] = c.firstName.toStdString();
    params["last_name"] = c.lastName.toStdString();
    params["company"] = c.company.toStdString();
    params["email"] = c.email.toStdString();
    params["phone"] = c.phone.toStdString();
    params["notes"] = c.notes.toStdString();
    params["status"] = "prospect";
    params["type_relation"] = "pro";
    params["categorie"] = "autre";
    params["tags"] = Json::array();
    params["extra"] = Json::object();
    return params;
}

QCoro::Task<> CrmImportExport::_import()
{
    // The stage becomes importing before the first wait, so a second call stops here and can't
    // create the contacts twice.
    if (m_stage != Stage::preview || m_candidates.selectedCount() == 0)
        co_return;
    QPointer<CrmImportExport> self(this);
    // What the loop needs is its own: the dialog may close meanwhile, and
    // the import goes on without it.
    const QList<ImportCandidate> chosen = m_candidates.selected();
    QPointer<CrmProvider> crm = m_crm;
    // Total and progress are set before the stage changes, so the progress view starts at 0 of the
    // right total.
    m_total = int(chosen.size());
    m_progress = 0;
    Q_EMIT progressChanged();
    setStage(Stage::importing);

    int imported = 0;
    int failed = 0;
    int processed = 0;
    // One contact at a time, and a failure doesn't stop the rest: of 5 chosen with 2 that throw,
    // imported ends at 3, failed at 2 and processed at 5.
    for (const ImportCandidate& candidate : chosen) {
        const Json params = createParamsOf(candidate);
        try {
            // Tested for each contact: if the provider is deleted midway, those left are counted
            // and logged as failed.
            if (!crm)
                throw RequestError::general(QStringLiteral("Daemon non connecté"));
            co_await crm->createContactRaw(params);
            ++imported;
        } catch (const std::exception& e) {
            ++failed;
            Log::line(u"CrmImportExport",
                      QStringLiteral("Création de %1 impossible : %2")
                          .arg(Log::excerpt(candidate.displayName()), RequestError::messageOf(e)));
        }
        ++processed;
        // The count runs in a local and is copied to the member only while the dialog is there to
        // show it.
        if (self && !gone()) {
            m_progress = processed;
            Q_EMIT progressChanged();
        }
    }
    // One reload after the loop, wanted even if the dialog has closed, since contacts may have
    // been created.
    if (crm)
        co_await crm->refresh();
    if (!self || gone()) {
        // Nobody sees the summary: the log keeps the outcome.
        Log::line(u"CrmImportExport",
                  QStringLiteral("Import terminé, dialogue fermé : %1 créé(s), %2 échec(s)")
                      .arg(imported)
                      .arg(failed));
        co_return;
    }
    // Both counts are set before the stage: stageChanged() is the only signal sent here, and the
    // summary texts are made from them.
    m_importedCount = imported;
    m_failedCount = failed;
    setStage(Stage::done);
}
