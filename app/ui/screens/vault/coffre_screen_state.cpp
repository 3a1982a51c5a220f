/*
 * Drives the vault screen: it keeps one filtered document list per tab and runs the user's actions
 * as coroutines on the vault, the ledger and the daemon. Each vault notification or new search
 * goes through rebuild(), which refills the tabs. Actions report through say(), which holds at
 * most one pending snack action for snackActionUsed(). An import goes from file picker to
 * analysis, to a form, then to storage and perhaps a ledger entry. An export leaves its summary in
 * m_export, which the folder and e-mail actions use afterwards. After each await the coroutines
 * check that the screen still exists.
 */
#include "coffre_screen_state.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/models/reply_shape.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/link_policy.h"
#include "core/platform/picked_file.h"
#include "core/providers/coffre_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/tresorerie_provider.h"
#include "core/request_error.h"

#include <QJSEngine>

namespace {

// Snack bar durations in milliseconds: 4 s for short messages, 60 s for the bar shown while a PDF
// is analysed, 10 s for a created draft.
constexpr int kShortMs = 4000;
constexpr int kAnalysisMs = 60000;
constexpr int kDraftMs = 10000;

const QString kSuccess = QStringLiteral("success");
const QString kError = QStringLiteral("error");

void logLine(const QString& text)
{
    Log::line(u"CoffreScreenState", text);
}

std::optional<CoffreDocument> documentOf(const QVariant& value)
{
    // An exact type test without conversion: a null or foreign QVariant gives nullopt, and the
    // open, delete and download actions then do nothing.
    if (value.metaType() != QMetaType::fromType<CoffreDocument>())
        return std::nullopt;
    return value.value<CoffreDocument>();
}

// The extension a picked PDF is stored with: after its last ".", lower-cased;
// "pdf" when the name has none.
QString importExtension(const QString& fileName)
{
    // "Facture.2025.PDF" gives "pdf" and "scan" gives "pdf", but "scan." gives an empty extension,
    // since a dot is there with nothing after it.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("pdf") : fileName.mid(dot + 1).toLower();
}

} // namespace

CoffreScreenState::CoffreScreenState(QObject* parent)
    : CoffreScreenState(HolderRegistry::instance().coffre(), HolderRegistry::instance().tresorerie(),
                        HolderRegistry::instance().daemon(), parent)
{
}

CoffreScreenState::CoffreScreenState(CoffreProvider& vault, TresorerieProvider& ledger,
                                     DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_vault(vault), m_ledger(ledger), m_daemon(daemon)
{
    // Handed to QML by page(): the state keeps them.
    for (CoffreDocumentListModel& page : m_pages)
        QJSEngine::setObjectOwnership(&page, QJSEngine::CppOwnership);
    connect(&m_vault, &CoffreProvider::changed, this, &CoffreScreenState::rebuild);
    // Fills the tabs with what the vault already holds; the connection above only covers later
    // changes.
    rebuild();
}

CoffreScreenState::~CoffreScreenState() = default;

void CoffreScreenState::setQuery(const QString& typed)
{
    // Trimmed before the comparison, so typing a space after a word rebuilds nothing.
    const QString query = typed.trimmed();
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

QStringList CoffreScreenState::tabLabels()
{
    // Tab 0 is "Tous" and the categories follow in the order of CoffeCats::all(). tabIcons() and
    // categorieOfTab() rely on the same order.
    return QStringList{QStringLiteral("Tous")} + categorieLabels();
}

QStringList CoffreScreenState::tabIcons()
{
    return QStringList{QStringLiteral("folder_open")} + categorieIcons();
}

QString CoffreScreenState::categorieOfTab(int tab)
{
    const QList<CoffreCategorie>& all = CoffeCats::all();
    // Tab 1 is all[0]. Tab 0, like a number outside the range, has no category and gives an empty
    // id.
    return tab >= 1 && tab <= all.size() ? all[tab - 1].id : QString();
}

CoffreDocumentListModel* CoffreScreenState::page(int tab)
{
    // A number outside the tabs gives null instead of reading past m_pages.
    return tab >= 0 && tab < kTabCount ? &m_pages[size_t(tab)] : nullptr;
}

bool CoffreScreenState::isLoading() const
{
    return m_vault.isLoading();
}

QString CoffreScreenState::error() const
{
    return m_vault.error().value_or(QString());
}

QStringList CoffreScreenState::categorieIds()
{
    QStringList ids;
    for (const CoffreCategorie& c : CoffeCats::all())
        ids.append(c.id);
    return ids;
}

QStringList CoffreScreenState::categorieLabels()
{
    return PdfImportDialogState::categorieLabels();
}

QStringList CoffreScreenState::categorieIcons()
{
    return PdfImportDialogState::categorieIcons();
}

QList<CoffreDocument> CoffreScreenState::filtered(const QList<CoffreDocument>& documents,
                                                  const QString& query)
{
    if (query.isEmpty())
        return documents;
    // The query is one piece of text, not a list of words: "edf mars" matches only where a name, a
    // note or a single tag contains exactly that, in any case.
    const QString wanted = query.toLower();
    QList<CoffreDocument> out;
    for (const CoffreDocument& d : documents) {
        bool match = d.nom().toLower().contains(wanted) || d.notes().toLower().contains(wanted);
        // Tags are looked at only when name and notes did not match, and the loop stops at the
        // first hit, so a document is added once and the order is kept.
        for (qsizetype i = 0; !match && i < d.tags().size(); ++i)
            match = d.tags()[i].toLower().contains(wanted);
        if (match)
            out.append(d);
    }
    return out;
}

QString CoffreScreenState::emptyText(int tab)
{
    return tab == 0 ? QStringLiteral("Aucun document dans le coffre")
                    : QStringLiteral("Aucun document dans cette catégorie");
}

QString CoffreScreenState::deleteText(const QVariant& document)
{
    // A variant that holds no document is worded with the empty document's values.
    const CoffreDocument d = documentOf(document).value_or(CoffreDocument());
    return QStringLiteral("\"%1.%2\" sera supprimé définitivement (%3).")
        .arg(d.nom(), d.extension(), d.tailleStr());
}

QString CoffreScreenState::folderOf(const QString& path)
{
    // The last backslash wins; "/" counts only where there is none. "C:\Docs\a.pdf" gives
    // "C:\Docs", "/home/x/a.pdf" gives "/home/x", "/a.pdf" gives "/" and a bare "a.pdf" gives an
    // empty string.
    qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut < 0)
        cut = path.lastIndexOf(QLatin1Char('/'));
    // A file at the root of "/" lives in "/".
    if (cut == 0)
        return path.left(1);
    return cut < 0 ? QString() : path.left(cut);
}

void CoffreScreenState::rebuild()
{
    for (int tab = 0; tab < kTabCount; ++tab)
        m_pages[size_t(tab)].setDocuments(filtered(m_vault.byCategorie(categorieOfTab(tab)), m_query));
    // Sent even when no list changed, because isLoading() and error() are read straight from the
    // vault and may be what moved.
    Q_EMIT changed();
}

void CoffreScreenState::say(const QString& text, const QString& tone, int durationMs,
                            const QString& actionText, std::function<void()> action)
{
    // Stored before the signal, so that a handler finds it ready. It replaces the previous
    // message's action: only the latest message can be acted on.
    m_snackAction = std::move(action);
    Q_EMIT snackRequested(text, tone, actionText, durationMs);
}

void CoffreScreenState::snackActionUsed()
{
    // Taken first: the action may start another message.
    const std::function<void()> action = std::move(m_snackAction);
    // A moved-from std::function has an unspecified content, so it is emptied explicitly; a second
    // click then does nothing.
    m_snackAction = nullptr;
    if (action)
        action();
}

void CoffreScreenState::refresh()
{
    m_vault.refresh();
}

void CoffreScreenState::clearError()
{
    m_vault.clearError();
}

void CoffreScreenState::openDocument(const QVariant& document)
{
    if (const std::optional<CoffreDocument> d = documentOf(document))
        m_vault.openDocument(d->id());
}

void CoffreScreenState::upload(const QString& categorie)
{
    // An id outside the known categories is ignored before any file dialog opens.
    if (CoffeCats::isKnown(categorie))
        _upload(categorie);
}

QCoro::Task<> CoffreScreenState::_upload(const QString& categorie)
{
    // The parameter is a reference that may die once the caller goes on, so the coroutine keeps
    // its own copy for the length of the await.
    const QString category = categorie;
    QPointer<CoffreScreenState> self(this);
    const std::optional<CoffreDocument> stored = co_await m_vault.pickAndUpload(category);
    // A stored document needs no message here. Below, a missing one is reported only if the vault
    // has an error text; otherwise this ends silently.
    if (!self || stored)
        co_return;
    if (const std::optional<QString> error = m_vault.error(); error && !error->isEmpty())
        say(*error, kError, kShortMs);
}

void CoffreScreenState::deleteDocument(const QVariant& document)
{
    if (const std::optional<CoffreDocument> d = documentOf(document))
        m_vault.deleteDocument(d->id());
}

void CoffreScreenState::download(const QVariant& document)
{
    if (const std::optional<CoffreDocument> d = documentOf(document))
        _download(*d);
}

QCoro::Task<> CoffreScreenState::_download(const CoffreDocument& document)
{
    // Copied because deleteDocument() or a refresh may change the lists while the download runs.
    const CoffreDocument doc = document;
    QPointer<CoffreScreenState> self(this);
    const std::optional<QString> saved = co_await m_vault.downloadDocument(doc);
    if (!self)
        co_return;
    if (saved) {
        // Worked out now and captured by value, since the action may run much later. Capturing
        // this is sound because the action is kept in a member and goes away with the screen
        // state.
        const QString folder = folderOf(*saved);
        say(QStringLiteral("Fichier enregistré : ") + *saved, QString(), 0,
            QStringLiteral("Ouvrir"), [this, folder] { _openFolder(folder); });
        co_return;
    }
    if (const std::optional<QString> error = m_vault.error(); error && !error->isEmpty())
        say(*error, kError, kShortMs);
}

QCoro::Task<bool> CoffreScreenState::_openFolder(const QString& folder)
{
    // Not a coroutine itself: it hands on the task of LinkPolicy::openFolder(), which the caller
    // may await or leave.
    return LinkPolicy::openFolder(folder);
}

void CoffreScreenState::importPdf()
{
    // Two guards allow one import at a time: m_importRunning covers the file dialog and the
    // analysis, m_importForm the time the form is open.
    if (!m_importForm && !m_importRunning)
        _importPdf();
}

void CoffreScreenState::endImport()
{
    // The form stays until the next import: its dialog may still be closing.
    m_importForm = nullptr;
    // The PDF's name and bytes go with the form, so _storeImport() must take its copies before
    // calling this.
    m_importFileName.clear();
    m_importBytes.clear();
    Q_EMIT importFormChanged();
}

QCoro::Task<> CoffreScreenState::_importPdf()
{
    QPointer<CoffreScreenState> self(this);
    // Set before the first await, so a second click cannot open another dialog.
    m_importRunning = true;
    const QStringList extensions{QStringLiteral("pdf")};
    const QStringList paths =
        co_await FileDialogs::instance().openFiles(QStringLiteral("Importer un PDF"), false, extensions);
    if (!self)
        co_return;
    // Cleared before the early returns below; otherwise a cancelled dialog would block further
    // imports.
    m_importRunning = false;
    if (paths.isEmpty())
        co_return;
    // The size is checked before anything is read.
    PickedFile picked = PickedFile::read(paths.first(), CoffreProvider::kMaxUploadBytes);
    if (picked.status == PickedFile::Status::tooLarge) {
        say(QStringLiteral("Fichier trop volumineux (max %1 Mo) : %2")
                .arg(CoffreProvider::kMaxUploadBytes / (1024 * 1024))
                .arg(picked.name),
            kError, kShortMs);
        co_return;
    }
    // Only the unreadable status is logged with its cause; every status left at this point gets
    // the same message.
    if (picked.status != PickedFile::Status::ok) {
        if (picked.status == PickedFile::Status::unreadable)
            logLine(QStringLiteral("Lecture impossible de %1 : %2").arg(picked.name, picked.error));
        say(QStringLiteral("Impossible de lire le fichier."), QString(), kShortMs);
        co_return;
    }
    // The busy bar does not go through say(), so the former message's action is dropped by hand;
    // it could otherwise still be run from a bar that no longer offers it.
    m_snackAction = nullptr;
    Q_EMIT busySnackRequested(QStringLiteral("Analyse du PDF en cours…"), kAnalysisMs);
    // Shares the data with picked until one of them is modified, and is kept past the analysis so
    // that the file stored is the very one that was analysed.
    const QByteArray bytes = picked.bytes;
    m_importRunning = true;
    const std::optional<Json> analysis = co_await m_vault.analyzePdf(bytes);
    if (!self)
        co_return;
    m_importRunning = false;
    // Hidden before either outcome is shown, as the analysis usually ends well before the bar's 60
    // s.
    Q_EMIT snackHidden();
    if (!analysis) {
        const QString error = m_vault.error().value_or(QString());
        say(error.isEmpty() ? QStringLiteral("Erreur lors de l'analyse PDF") : error, kError,
            kShortMs);
        co_return;
    }
    // A form still open gives way to the new one, and its name and bytes are cleared first.
    if (m_importForm)
        endImport();
    // Forms ended by endImport() are still children of this object and are deleted only here, so
    // at most one remains between imports. findChildren() returns a list of its own, so deleting
    // while looping is sound.
    for (PdfImportDialogState* old : findChildren<PdfImportDialogState*>(Qt::FindDirectChildrenOnly))
        delete old;
    m_importFileName = picked.name;
    m_importBytes = bytes;
    // The parent given here is what lets the loop above find the form next time, and it frees the
    // last form with the screen.
    auto* form = new PdfImportDialogState(picked.name, *analysis, this);
    m_importForm = form;
    // The handlers compare their form with m_importForm, so a signal from a form already ended,
    // such as a second submit, does nothing.
    connect(form, &PdfImportDialogState::submitted, this, [this, form] {
        if (form == m_importForm)
            _storeImport(form->answer());
    });
    connect(form, &PdfImportDialogState::cancelled, this, [this, form] {
        if (form == m_importForm)
            endImport();
    });
    Q_EMIT importFormChanged();
}

QCoro::Task<> CoffreScreenState::_storeImport(const PdfImportData& answer)
{
    // Copied because the values are used after two awaits, long after the form's handler has
    // returned.
    const PdfImportData data = answer;
    const QString fileName = m_importFileName;
    // Takes the name and bytes before endImport() clears the members; the byte array shares its
    // data, so clearing the member leaves this copy whole.
    CoffreProvider::NewDocument document{data.nom,       importExtension(fileName), m_importBytes,
                                         data.categorie, data.notes,                data.dateUnix,
                                         data.tags};
    // The form closes before the upload starts. A failed upload is told in the snack bar, and the
    // import has to be started again.
    endImport();
    QPointer<CoffreScreenState> self(this);
    const std::optional<CoffreDocument> stored = co_await m_vault.upload(std::move(document));
    if (!self)
        co_return;
    if (!stored) {
        const QString error = m_vault.error().value_or(QString());
        say(error.isEmpty() ? QStringLiteral("Erreur lors de l'import") : error, kError, kShortMs);
        co_return;
    }
    // The ledger entry needs both the user's request and an amount; if either is missing, storing
    // the document ends the import as a success.
    if (!data.createTreso || !data.montant) {
        say(QStringLiteral("PDF importé dans le coffre"), kSuccess, kShortMs);
        co_return;
    }
    Json fields = Json::object();
    fields["type_flux"] = toStd(data.typeFlux);
    fields["montant"] = *data.montant;
    fields["libelle"] = toStd(data.libelle);
    fields["categorie"] = toStd(data.categorieTreso);
    fields["date_unix"] = data.dateUnix;
    // Ties the entry to the document just stored, which is why the upload must succeed first.
    fields["document_id"] = toStd(stored->id());
    fields["notes"] = toStd(QStringLiteral("Importé depuis ") + fileName);
    // Read once, so that the reason given below matches what was tried even if the link changes
    // during the await.
    const bool online = m_daemon.isConnected();
    // Awaited in a statement of its own: GCC 12 destroys the result of a
    // co_await inside a conditional expression twice (a double free).
    std::optional<TresorerieEntry> entry;
    if (online)
        entry = co_await m_ledger.addEntry(fields);
    // Checked again, since the screen may have closed during this second await.
    if (!self)
        co_return;
    if (entry) {
        say(QStringLiteral("PDF importé et entrée trésorerie créée"), kSuccess, kShortMs);
        co_return;
    }
    // The document stays in the vault; only the booking is missing.
    const QString why = online ? m_ledger.error().value_or(QString()) : CoffreProvider::offlineMessage();
    // Says that the document is stored, so the user does not import it twice. The sentence ends
    // with "." when no reason is known, otherwise with " : " and the reason.
    say(QStringLiteral("PDF importé dans le coffre, mais l'entrée trésorerie n'a pas été créée") +
            (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(" : ") + why),
        kError, 0);
}

void CoffreScreenState::exportComptabilite()
{
    _exportComptabilite();
}

QCoro::Task<> CoffreScreenState::_exportComptabilite()
{
    QPointer<CoffreScreenState> self(this);
    const std::optional<Json> summary = co_await m_vault.exportComptabilite();
    if (!self)
        co_return;
    if (summary) {
        // Stored before the signals, and exportChanged precedes exportSucceeded, so a dialog
        // opened by the latter already shows the new figures. A failed export leaves the previous
        // summary in place.
        m_export = CoffreExportSummary::fromJson(*summary);
        Q_EMIT exportChanged();
        Q_EMIT exportSucceeded();
        co_return;
    }
    if (const std::optional<QString> error = m_vault.error(); error && !error->isEmpty())
        say(*error, kError, kShortMs);
}

void CoffreScreenState::openExportFolder()
{
    _openFolder(m_export.chemin);
}

bool CoffreScreenState::acceptsAddress(const QString& typed)
{
    // Only an "@" is looked for, with no check of the address's form: "a@b" is accepted and "ab"
    // is not.
    return typed.trimmed().contains(QLatin1Char('@'));
}

void CoffreScreenState::emailComptable(const QString& address)
{
    if (acceptsAddress(address))
        _emailComptable(address.trimmed(), m_export);
}

QCoro::Task<> CoffreScreenState::_emailComptable(const QString& address,
                                                 const CoffreExportSummary& summary)
{
    // Trimmed here as well, because this coroutine can be called without emailComptable().
    const QString to = address.trimmed();
    if (to.isEmpty())
        co_return;
    // Read once for subject and body, so a message made around midnight does not carry two dates.
    const QDate today = Clock::now().date();
    Json params = Json::object();
    params["to"] = toStd(to);
    params["subject"] = toStd(CoffreExportEmail::subject(today));
    // summary is used only here, before the first await, so the reference needs no copy; to is
    // needed later and has one.
    params["body"] = toStd(CoffreExportEmail::body(today, summary));
    QPointer<CoffreScreenState> self(this);
    Json reply;
    // A request that fails arrives as an exception, while a refusal by the daemon comes as an
    // "error" object in the reply, handled further down.
    try {
        reply = co_await m_daemon.sendMcpRequest(QStringLiteral("devis.create_draft"),
                                                 std::move(params));
    } catch (const std::exception& e) {
        if (self)
            say(QStringLiteral("Erreur : ") + RequestError::textOf(e), kError, kShortMs);
        co_return;
    }
    if (!self)
        co_return;
    if (!reply.is_object())
        reply = Json::object();
    if (const auto error = reply.find("error"); error != reply.end() && error->is_object()) {
        const auto message = error->find("message");
        // A message that is absent, empty or not text gives way to "Erreur Gmail", so the bar is
        // never blank.
        const bool hasMessage = message != error->end() && message->is_string() &&
                                !message->get<std::string>().empty();
        say(hasMessage ? fromStd(message->get<std::string>()) : QStringLiteral("Erreur Gmail"),
            kError, kShortMs);
        co_return;
    }
    // Stays empty when the reply has no textual draft_link; the draft is then announced without a
    // button.
    QString link;
    if (const Json& result = ReplyShape::result(reply); result.is_object())
        if (const auto it = result.find("draft_link"); it != result.end() && it->is_string())
            link = fromStd(it->get<std::string>());
    const QString text = QStringLiteral("Brouillon créé pour ") + to +
                         QStringLiteral(" : relisez avant d'envoyer.");
    // Only a web address of the mailbox is offered for opening.
    if (!link.isEmpty() && LinkPolicy::isSecureWebAddress(link)) {
        // The action captures only the link, by value, so it needs nothing from this coroutine
        // once it has ended.
        say(text, kSuccess, 0, QStringLiteral("Ouvrir Gmail"),
            [link] { LinkPolicy::open(QUrl(link)); });
        co_return;
    }
    // A link that fails the test is logged as an excerpt and not shown; the user still learns of
    // the draft, in a bar without a button for 10 s.
    if (!link.isEmpty())
        logLine(QStringLiteral("Lien du brouillon refusé : ") + Log::excerpt(link, 200));
    say(text, kSuccess, kDraftMs);
}
