/*
 * Runs the sandbox screen's file actions as coroutines: open, download, delete, import and sorting
 * root files into folders. The screen can close during any wait, so each holds a QPointer to this
 * object and tests it before using members again. Delete and organise pause on a Completion after
 * emitting a question, and resume when answerDelete or answerOrganise completes it. Outcomes leave
 * as snack signals, while import progress goes through the m_import fields and changed.
 */
#include "sandbox_screen_state.h"

#include "core/log.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/picked_file.h"
#include "core/providers/holder_registry.h"
#include "core/request_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// How long the "loading" message of a download may stay up.
constexpr int kDownloadSnackMs = 60000;

// The extension an import looks at: after the last ".", or the whole name
// when it has none (so ".env" and "Makefile" are judged by their names).
QString importExtension(const QString& name)
{
    // "Notes.MD" gives "md", ".env" gives "env" and "Makefile" gives "makefile".
    const qsizetype dot = name.lastIndexOf(u'.');
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

// Writes to *text even when it returns false, so the caller must use the text only on success.
bool isValidUtf8(const QByteArray& bytes, QString* text)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of keeping it
    // for a next call. The assignment below runs the decoding, so hasError has to be asked after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

SandboxScreenState::SandboxScreenState(QObject* parent)
    : SandboxScreenState(HolderRegistry::instance().sandbox(), parent)
{
}

SandboxScreenState::SandboxScreenState(SandboxProvider& provider, QObject* parent)
    : QObject(parent), m_provider(provider)
{
}

void SandboxScreenState::snack(const QString& text, const QString& tone, int durationMs)
{
    Q_EMIT snackRequested(text, tone, durationMs);
}

// The table is in lower case and the lookup is exact; importExtension lowers the extension
// beforehand.
bool SandboxScreenState::_isTextExtension(const QString& extension)
{
    static const QSet<QString> text{
        QStringLiteral("txt"),     QStringLiteral("md"),   QStringLiteral("markdown"),
        QStringLiteral("json"),    QStringLiteral("csv"),  QStringLiteral("html"),
        QStringLiteral("htm"),     QStringLiteral("xml"),  QStringLiteral("yaml"),
        QStringLiteral("yml"),     QStringLiteral("toml"), QStringLiteral("ini"),
        QStringLiteral("cfg"),     QStringLiteral("conf"), QStringLiteral("log"),
        QStringLiteral("py"),      QStringLiteral("rs"),   QStringLiteral("js"),
        QStringLiteral("ts"),      QStringLiteral("css"),  QStringLiteral("scss"),
        QStringLiteral("sh"),      QStringLiteral("bat"),  QStringLiteral("sql"),
        QStringLiteral("graphql"), QStringLiteral("env"),  QStringLiteral("gitignore"),
        QStringLiteral("go"),
    };
    return text.contains(extension);
}

// The name rules come before the extension table: "history_1.json" stays in the root although
// other ".json" files go to "données".
std::optional<QString> SandboxScreenState::_destinationFolder(const QString& name)
{
    // The assistant's own memory files stay where it looks for them.
    if (name == QLatin1String("history.json") || name == QLatin1String("memory.json") ||
        name.startsWith(QLatin1String("history_")))
        return std::nullopt;
    static const QHash<QString, QString> folders{
        {QStringLiteral("png"), QStringLiteral("images")},
        {QStringLiteral("jpg"), QStringLiteral("images")},
        {QStringLiteral("jpeg"), QStringLiteral("images")},
        {QStringLiteral("gif"), QStringLiteral("images")},
        {QStringLiteral("webp"), QStringLiteral("images")},
        {QStringLiteral("svg"), QStringLiteral("images")},
        {QStringLiteral("ico"), QStringLiteral("images")},
        {QStringLiteral("md"), QStringLiteral("documents")},
        {QStringLiteral("txt"), QStringLiteral("documents")},
        {QStringLiteral("docx"), QStringLiteral("documents")},
        {QStringLiteral("doc"), QStringLiteral("documents")},
        {QStringLiteral("pdf"), QStringLiteral("documents")},
        {QStringLiteral("xlsx"), QStringLiteral("données")},
        {QStringLiteral("xls"), QStringLiteral("données")},
        {QStringLiteral("csv"), QStringLiteral("données")},
        {QStringLiteral("ods"), QStringLiteral("données")},
        {QStringLiteral("json"), QStringLiteral("données")},
        {QStringLiteral("html"), QStringLiteral("web")},
        {QStringLiteral("htm"), QStringLiteral("web")},
        {QStringLiteral("py"), QStringLiteral("scripts")},
        {QStringLiteral("rs"), QStringLiteral("scripts")},
        {QStringLiteral("js"), QStringLiteral("scripts")},
        {QStringLiteral("ts"), QStringLiteral("scripts")},
        {QStringLiteral("sh"), QStringLiteral("scripts")},
        {QStringLiteral("bat"), QStringLiteral("scripts")},
    };
    const auto it = folders.constFind(SandboxFile::extensionOf(name));
    if (it == folders.constEnd())
        return std::nullopt;
    return *it;
}

std::vector<SandboxMove> SandboxScreenState::organisationMoves(const QList<SandboxFile>& files)
{
    std::vector<SandboxMove> moves;
    for (const SandboxFile& file : files) {
        // Files already in a folder are left alone, so organising again does not move them.
        if (file.folder())
            continue;
        // "notes.md" in the root gives a move from "notes.md" to "documents/notes.md"; a file
        // without a destination gives none.
        if (const auto folder = _destinationFolder(file.name()))
            moves.push_back({file.name(), *folder + u'/' + file.name()});
    }
    return moves;
}

SandboxScreenState::Upload SandboxScreenState::uploadFor(const QString& name,
                                                         const QByteArray& bytes)
{
    if (_isTextExtension(importExtension(name))) {
        const QByteArray bom("\xEF\xBB\xBF");
        QString text;
        // The extension only makes a file a candidate for text; its bytes must also decode. A
        // "a.csv" holding the single byte E9, "é" in Windows-1252, is not valid UTF-8 and goes out
        // as base64 "6Q==".
        if (isValidUtf8(bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes, &text))
            return {text, QStringLiteral("text")};
    }
    // Other encodings (Windows-1252 ...) keep their bytes this way.
    return {QString::fromLatin1(bytes.toBase64()), QStringLiteral("base64")};
}

QCoro::Task<> SandboxScreenState::_openFile(const QString& path)
{
    // A coroutine keeps a reference parameter as a reference, and the caller's string may be gone
    // after the first wait. The copy lives in the coroutine's frame.
    const QString target = path;
    QPointer<SandboxScreenState> self(this);
    try {
        co_await m_provider.openFile(target);
    } catch (const std::exception& e) {
        if (self)
            snack(QStringLiteral("Impossible d'ouvrir : ") + RequestError::messageOf(e));
    }
}

QCoro::Task<> SandboxScreenState::_downloadSandboxFile(const QString& path, const QString& name,
                                                       QObject* requester)
{
    const QString source = path;
    const QString fileName = name;
    QPointer<SandboxScreenState> self(this);
    // With no requester this object stands in, so a null page later means that the page has
    // closed.
    QPointer<QObject> page(requester ? requester : this);
    // The long duration keeps the message up during the read; snacksCleared takes it down as soon
    // as the read ends either way.
    snack(QStringLiteral("Chargement du fichier…"), {}, kDownloadSnackMs);
    try {
        QByteArray bytes;
        // The inner try exists to clear the loading message on failure; it then rethrows so that
        // the outer catch shows the error.
        try {
            const SandboxFileContent content =
                co_await m_provider.readFile(source, SandboxProvider::kDownloadReadTimeout);
            bytes = content.bytes();
        } catch (...) {
            if (self)
                Q_EMIT snacksCleared();
            throw;
        }
        if (!self)
            co_return;
        Q_EMIT snacksCleared();
        // The screen can outlive the page that asked: the loading message is cleared first, then
        // the download ends without opening a dialog.
        if (!page)
            co_return;

        // The daemon's name is only a suggestion, reduced to a plain name:
        // the file goes where the user points the dialog, nowhere else.
        const std::optional<QString> chosen = co_await FileDialogs::instance().saveFile(
            QStringLiteral("Enregistrer ") + fileName, FileDialogs::plainFileName(fileName));
        // No path means no file was chosen, so the download ends without a message.
        if (!chosen)
            co_return;
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves an existing file as it was.
        QSaveFile out(*chosen);
        // The steps run in order and stop at the first failure; a short write counts as one, and
        // commit is reached only with all bytes written.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
            throw RequestError::general(
                QStringLiteral("Écriture impossible de %1 : %2").arg(*chosen, out.errorString()));
        // The write used only local values; the message needs both the screen and the page.
        if (self && page)
            snack(QStringLiteral("✅ Enregistré : ") + *chosen, QStringLiteral("success"));
    } catch (const std::exception& e) {
        if (self && page)
            snack(QStringLiteral("Erreur téléchargement : ") + RequestError::textOf(e),
                  QStringLiteral("error"));
    }
}

QCoro::Task<> SandboxScreenState::_confirmDelete(const QString& path, const QString& name)
{
    const QString target = path;
    const QString fileName = name;
    QPointer<SandboxScreenState> self(this);
    // Only one deletion question can be pending. The older one is answered with false, otherwise
    // its coroutine would wait for an answer that could no longer reach it.
    if (m_deleteAnswer)
        m_deleteAnswer->complete(false);
    Completion<bool> answer;
    // Stored before the signal, because a slot may answer during the emit. The coroutine waits on
    // its own copy, so emptying or replacing the member does not disturb the wait.
    m_deleteAnswer = answer;
    Q_EMIT deleteConfirmationRequested(fileName);
    const bool confirmed = co_await answer.wait();
    // false means that the user refused or that a newer question took over; both end without a
    // message.
    if (!self || !confirmed)
        co_return;
    const bool deleted = co_await m_provider.deleteFile(target);
    if (!self)
        co_return;
    if (deleted)
        snack(QStringLiteral("🗑️ %1 supprimé.").arg(fileName), QStringLiteral("success"),
              2000);
    else
        snack(QStringLiteral("❌ Échec de la suppression."), QStringLiteral("error"), 3000);
}

void SandboxScreenState::answerDelete(bool confirmed)
{
    // The member is emptied before the answer is given, so a second answer finds nothing, and a
    // question stored by code that resumes here is not wiped.
    if (auto answer = std::exchange(m_deleteAnswer, std::nullopt))
        answer->complete(confirmed);
}

void SandboxScreenState::answerOrganise(bool confirmed)
{
    if (auto answer = std::exchange(m_organiseAnswer, std::nullopt))
        answer->complete(confirmed);
}

QCoro::Task<> SandboxScreenState::_importFiles()
{
    if (m_importing)
        co_return;
    QPointer<SandboxScreenState> self(this);
    const QStringList paths = co_await FileDialogs::instance().openFiles(
        QStringLiteral("Importer dans le Sandbox QUORVAL"), true);
    // m_importing is set only once files are chosen, so two dialogs can be open at the same time.
    // This second test lets the first one that returns files import and drops the other.
    if (!self || paths.isEmpty() || m_importing)
        co_return;
    m_importing = true;
    m_importDone = 0;
    m_importTotal = int(paths.size());
    Q_EMIT changed();

    int imported = 0;
    QStringList lines;
    for (const QString& path : paths) {
        m_importCurrentName = QFileInfo(path).fileName();
        Q_EMIT changed();
        // One file at a time; an oversized one is never read.
        PickedFile picked = PickedFile::read(path, m_maxImportBytes);
        const QString name = picked.name;
        QByteArray bytes = std::move(picked.bytes);
        if (picked.status == PickedFile::Status::tooLarge)
            lines << name + QStringLiteral(" : trop volumineux (max 10 Mo)");
        else if (picked.status == PickedFile::Status::unreadable)
            lines << name + QStringLiteral(" : lecture impossible (%1)").arg(picked.error);
        // An empty file is not sent and adds no error line, yet it still counts as done below.
        if (!bytes.isEmpty()) {
            const Upload upload = uploadFor(name, bytes);
            // The encoded copy is all that is needed now. At the default limit, 10485760 bytes
            // become 13981016 base64 characters of two bytes each, so the raw bytes are released
            // before the wait.
            bytes.clear();
            try {
                // The catch sits inside the loop: a failed upload adds a line and the next file is
                // still tried.
                co_await m_provider.uploadFile(name, upload.content, upload.encoding,
                                               SandboxProvider::kUploadTimeout);
                ++imported;
            } catch (const std::exception& e) {
                lines << name + QStringLiteral(" : ") + RequestError::messageOf(e);
            }
            // Placed after the catch, this covers a finished and a failed upload alike, before any
            // member is used.
            if (!self)
                co_return;
        }
        // Counts files dealt with, not files sent: with three files and one failure, m_importDone
        // reaches 3 while imported is 2.
        ++m_importDone;
        Q_EMIT changed();
    }

    // The list is reloaded once, after the last file. m_importing stays true meanwhile, so another
    // import cannot start until the reload is over.
    co_await m_provider.loadFiles();
    if (!self)
        co_return;
    m_importing = false;
    m_importCurrentName.clear();
    Q_EMIT changed();

    const QString joined = lines.join(u'\n');
    // The order of the tests matters: errors come first, and empty files are mentioned only when
    // nothing was sent and nothing failed. One file sent, one too large and one empty gives "1
    // importé(s), 1 erreur(s)". The joined lines are added after arg, so a "%1" in a file name is
    // not replaced.
    if (!lines.isEmpty() && imported == 0)
        snack(QStringLiteral("❌ Échec : ") + joined, QStringLiteral("error"), 5000);
    else if (!lines.isEmpty())
        snack(QStringLiteral("⚠️ %1 importé(s), %2 erreur(s) :\n")
                      .arg(imported)
                      .arg(lines.size()) +
                  joined,
              QStringLiteral("error"), 5000);
    else if (imported == 0)
        snack(QStringLiteral("Aucun fichier importé : les fichiers choisis sont vides."));
    else if (imported == 1)
        snack(QStringLiteral("✅ 1 fichier importé dans le sandbox."), QStringLiteral("success"),
              3000);
    else
        snack(QStringLiteral("✅ %1 fichiers importés dans le sandbox.").arg(imported),
              QStringLiteral("success"), 3000);
}

QCoro::Task<> SandboxScreenState::_organise()
{
    QPointer<SandboxScreenState> self(this);
    // Tested before anything is asked, so the user does not confirm moves that cannot be sent.
    if (!m_provider.isLinkConnected()) {
        snack(QStringLiteral("Daemon non connecté."));
        co_return;
    }
    const QList<SandboxFile> files = m_provider.files();
    const bool anyAtRoot =
        std::any_of(files.begin(), files.end(), [](const SandboxFile& f) { return !f.folder(); });
    // Two cases end early with different messages: no file in the root at all, or, further down,
    // only root files without a destination, such as "memory.json".
    if (!anyAtRoot) {
        snack(QStringLiteral("La sandbox est déjà vide ou organisée."));
        co_return;
    }
    const std::vector<SandboxMove> moves = organisationMoves(files);
    if (moves.empty()) {
        snack(QStringLiteral("Aucun fichier à réorganiser."));
        co_return;
    }

    // As for deletion, an older question is answered with false so that its coroutine ends.
    if (m_organiseAnswer)
        m_organiseAnswer->complete(false);
    Completion<bool> answer;
    m_organiseAnswer = answer;
    // QML reads the moves as a list of maps; the typed moves are kept for the request.
    QVariantList shown;
    for (const SandboxMove& move : moves)
        shown << QVariantMap{{QStringLiteral("from"), move.from}, {QStringLiteral("to"), move.to}};
    Q_EMIT organiseConfirmationRequested(shown);
    const bool confirmed = co_await answer.wait();
    if (!self || !confirmed)
        co_return;

    try {
        // Sends the very moves that were shown, not a new computation, so files that arrived
        // during the question are left out.
        const QString message = co_await m_provider.reorganize(moves);
        if (!self)
            co_return;
        co_await m_provider.loadFiles();
        // Tested again because each wait gives the screen a chance to close, and m_provider is
        // reached through this object.
        if (!self)
            co_return;
        // The reload keeps its failure as the holder's error text.
        if (m_provider.hasError())
            throw RequestError::general(*m_provider.error());
        // Shown only after the reload has succeeded, so the success message comes with an
        // up-to-date list.
        snack(QStringLiteral("✅ ") + message, QStringLiteral("success"));
    } catch (const std::exception& e) {
        if (self)
            snack(QStringLiteral("Erreur : ") + RequestError::textOf(e), QStringLiteral("error"));
    }
}
