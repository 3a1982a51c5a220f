/*
 * Asks for files, a save name or a folder through the desktop's own dialog, and passes the request
 * to the fallback when that dialog cannot be made or shown. The three asking methods each build a
 * Request and await run(), whose answer has three forms: no value when nothing was shown, an empty
 * list when the user cancelled or nothing chosen was kept, and otherwise local paths. run() makes
 * a helper from a platform theme, fills in its options, shows it, waits for accept or reject, then
 * filters the selection. The last folder and the logged-once flag live in a shared state that
 * run() co-owns, since the dialog may outlast the object that opened it.
 */
#include "desktop_file_dialogs.h"

#include "core/completion.h"
#include "core/log.h"
#include "core/platform/platform_theme_choice.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>
#include <qpa/qplatformthemefactory_p.h>
#include <private/qguiapplication_p.h>

namespace {

// Lets a unique_ptr own a helper while the event loop does the deleting. unique_ptr does not call
// its deleter on null, so no check is needed.
struct HelperDeleter {
    // Later: the helper may be inside its own signal.
    void operator()(QPlatformFileDialogHelper* helper) const { helper->deleteLater(); }
};
using Helper = std::unique_ptr<QPlatformFileDialogHelper, HelperDeleter>;

// Accepts null, so a theme that could not be made counts as one without dialogs.
bool offersFileDialogs(const QPlatformTheme* theme)
{
    return theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
}

// The application's platform theme when it offers file dialogs; else the
// one chosen for the dialogs, made at the first dialog and kept for the
// process (its dialog helpers refer to it; it is never destroyed).
QPlatformTheme* dialogsTheme()
{
    QPlatformTheme* own = QGuiApplicationPrivate::platformTheme();
    if (offersFileDialogs(own))
        return own;
    // The name is read and the theme made once per process. A null result is kept too, so a failed
    // creation is not tried again at the next dialog.
    static QPlatformTheme* const made = [] {
        const QString name = PlatformThemeChoice::dialogsTheme();
        return name.isEmpty() ? nullptr : QPlatformThemeFactory::create(name);
    }();
    // A theme can be created and still offer no file dialogs, hence the second test.
    return offersFileDialogs(made) ? made : nullptr;
}

// Empty when no theme offers file dialogs, or when what the theme returns is null or not a file
// dialog helper.
Helper makeHelper()
{
    QPlatformTheme* theme = dialogsTheme();
    if (!theme)
        return {};
    return Helper(qobject_cast<QPlatformFileDialogHelper*>(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog)));
}

// "pdf" -> "*.[pP][dD][fF]": the desktops' patterns match letters in one case.
QString anyCasePattern(const QString& extension)
{
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
        // Digits and letters without two cases stay as they are: "mp3" gives "*.[mM][pP]3".
        if (c.isLetter() && c.toLower() != c.toUpper())
            pattern += u'[' + c.toLower() + c.toUpper() + u']';
        else
            pattern += c;
    }
    return pattern;
}

// Compares the last suffix only, so "a.tar.GZ" counts as "gz". Just the path's side is lowered:
// the extensions must be given in lower case.
bool hasOneOf(const QString& path, const QStringList& extensions)
{
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system can name a documents folder that does not exist on disk; the home folder then
    // serves.
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

DesktopFileDialogs::DesktopFileDialogs(QWindow* window, std::unique_ptr<FileDialogs> fallback)
    : m_window(window), m_fallback(std::move(fallback)), m_shared(std::make_shared<Shared>())
{
    m_shared->lastFolder = startFolder();
}

bool DesktopFileDialogs::platformOffersDialogs()
{
    // Makes a real helper and drops it, so the answer rests on the same steps as run(). The first
    // call may therefore create the dialogs' theme. A true answer does not promise that show()
    // will succeed later.
    return makeHelper() != nullptr;
}

QString DesktopFileDialogs::nameFilterOf(const QStringList& extensions)
{
    QStringList names;
    QStringList patterns;
    for (const QString& extension : extensions) {
        names << extension.toUpper();
        patterns << anyCasePattern(extension);
    }
    // Qt reads the patterns between the parentheses, separated by spaces.
    return QStringLiteral("Fichiers %1 (%2)")
        .arg(names.join(QStringLiteral(", ")), patterns.join(u' '));
}

QCoro::Task<QStringList> DesktopFileDialogs::openFiles(const QString& title, bool multiple,
                                                       const QStringList& extensions)
{
    const Request request{multiple ? Kind::OpenSeveral : Kind::Open, title, {}, extensions};
    // run() gives up without a value only before it waits for the user, so title and extensions,
    // held by reference, have not had to last through a dialog when the fallback reads them.
    if (const std::optional<QStringList> chosen = co_await run(m_shared, m_window, request))
        co_return *chosen;
    co_return co_await m_fallback->openFiles(title, multiple, extensions);
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::saveFile(const QString& title,
                                                                 const QString& suggestedName,
                                                                 const QStringList& extensions)
{
    // Computed once, so that the desktop's dialog and the fallback propose the same name.
    const QString plain = plainFileName(suggestedName);
    const Request request{Kind::Save, title, plain, extensions};
    const std::optional<QStringList> chosen = co_await run(m_shared, m_window, request);
    if (!chosen)
        co_return co_await m_fallback->saveFile(title, plain, extensions);
    // Empty also covers an answer whose addresses were all discarded, which the caller sees as a
    // cancellation.
    if (chosen->isEmpty())
        co_return std::nullopt;
    co_return chosen->first();
}

QCoro::Task<std::optional<QString>> DesktopFileDialogs::chooseFolder(const QString& title)
{
    const std::optional<QStringList> chosen =
        co_await run(m_shared, m_window, Request{Kind::Folder, title, {}, {}});
    if (!chosen)
        co_return co_await m_fallback->chooseFolder(title);
    if (chosen->isEmpty())
        co_return std::nullopt;
    co_return chosen->first();
}

QCoro::Task<std::optional<QStringList>>
DesktopFileDialogs::run(const std::shared_ptr<Shared>& sharedState,
                        const QPointer<QWindow>& mainWindow, const Request& asked)
{
    // Copies: the callers' objects may be gone when the dialog ends.
    const std::shared_ptr<Shared> shared = sharedState;
    const QPointer<QWindow> window = mainWindow;
    const Request request = asked;
    Helper helper = makeHelper();
    if (!helper) {
        // exchange() returns the old flag while setting it: the first missing helper is logged,
        // later ones are silent.
        if (!std::exchange(shared->fallbackLogged, true))
            Log::line(u"DesktopFileDialogs",
                      QStringLiteral("La plateforme n'offre pas de boîte de dialogue de fichiers : "
                                     "celle de l'application est utilisée."));
        co_return std::nullopt;
    }

    const auto options = QFileDialogOptions::create();
    options->setWindowTitle(request.title);
    switch (request.kind) {
    case Kind::Open:
        options->setFileMode(QFileDialogOptions::ExistingFile);
        break;
    case Kind::OpenSeveral:
        options->setFileMode(QFileDialogOptions::ExistingFiles);
        break;
    case Kind::Save:
        options->setFileMode(QFileDialogOptions::AnyFile);
        options->setAcceptMode(QFileDialogOptions::AcceptSave);
        break;
    case Kind::Folder:
        options->setFileMode(QFileDialogOptions::Directory);
        options->setOption(QFileDialogOptions::ShowDirsOnly);
        break;
    }
    if (!request.extensions.isEmpty()) {
        const QString filter = nameFilterOf(request.extensions);
        options->setNameFilters({filter});
        options->setInitiallySelectedNameFilter(filter);
    } else {
        // No filter at all, rather than Qt's default English "All Files (*)".
        options->setNameFilters({});
    }
    const QUrl folder = QUrl::fromLocalFile(shared->lastFolder);
    options->setInitialDirectory(folder);
    // Stays invalid when no name is suggested, which the selectFile() test below relies on.
    QUrl suggested;
    if (!request.suggestedName.isEmpty()) {
        suggested = QUrl::fromLocalFile(QDir(shared->lastFolder).filePath(request.suggestedName));
        options->setInitiallySelectedFiles({suggested});
    }
    helper->setOptions(options);
    // Read by the helpers that keep a selection of their own.
    helper->setDirectory(folder);
    if (suggested.isValid())
        helper->selectFile(suggested);

    // The answer is taken once the helper's signal has returned.
    Completion<bool> answered;
    // With the helper as context object, Qt drops a queued call still pending when the helper is
    // deleted.
    QObject::connect(
        helper.get(), &QPlatformDialogHelper::accept, helper.get(),
        [answered]() mutable { answered.complete(true); }, Qt::QueuedConnection);
    QObject::connect(
        helper.get(), &QPlatformDialogHelper::reject, helper.get(),
        [answered]() mutable { answered.complete(false); }, Qt::QueuedConnection);

    // The focused window comes first, so the dialog belongs to the window in use. The result may
    // be null if the main window is gone. This plain pointer is used only before the wait, during
    // which the window could be destroyed.
    QWindow* parent = QGuiApplication::focusWindow();
    if (!parent)
        parent = window.data();
    if (!helper->show(Qt::Dialog, Qt::ApplicationModal, parent)) {
        Log::line(u"DesktopFileDialogs",
                  QStringLiteral("La boîte de dialogue du bureau ne s'ouvre pas : "
                                 "celle de l'application est utilisée."));
        co_return std::nullopt;
    }
    // The desktop's dialog is no window of Qt's: a modal stand-in, never
    // shown, keeps the application's windows from taking input meanwhile.
    auto standIn = std::make_unique<QWindow>();
    standIn->setModality(Qt::ApplicationModal);
    standIn->setTransientParent(parent);
    // Modality and parent are set beforehand because Qt reads them here to decide which windows to
    // block. Every path from here must reach hideModalWindow(), or the application would stay
    // blocked.
    QGuiApplicationPrivate::showModalWindow(standIn.get());
    // From here on only locals and the copies made at the top are used.
    const bool accepted = co_await answered.wait();
    QGuiApplicationPrivate::hideModalWindow(standIn.get());
    standIn.reset();
    // The selection is read before hide(). After a rejection it is ignored, whatever the helper
    // still holds as selected.
    const QList<QUrl> urls = accepted ? helper->selectedFiles() : QList<QUrl>();
    helper->hide();

    QStringList chosen;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            Log::line(u"DesktopFileDialogs",
                      QStringLiteral("Adresse écartée (pas un fichier local) : ") +
                          Log::excerpt(url.toDisplayString()));
            continue;
        }
        // "/a/b/../c.pdf" becomes "/a/c.pdf", and a folder "/a/b/" loses its final slash.
        const QString path = QDir::cleanPath(url.toLocalFile());
        // A name typed past the filter is no file of the kinds asked for.
        const bool opening = request.kind == Kind::Open || request.kind == Kind::OpenSeveral;
        if (opening && !request.extensions.isEmpty() && !hasOneOf(path, request.extensions)) {
            Log::line(u"DesktopFileDialogs",
                      QStringLiteral("Fichier écarté (type non proposé) : ") +
                          Log::excerpt(path));
            continue;
        }
        chosen << path;
        // Stops at the first path kept, not the first returned, so a discarded entry does not use
        // up the single place.
        if (request.kind == Kind::Open)
            break;
    }
    // A cancelled dialog leaves the folder unchanged. A chosen folder is remembered itself; for
    // files it is the parent of the first, "/d/x" for "/d/x/a.pdf".
    if (!chosen.isEmpty())
        shared->lastFolder = request.kind == Kind::Folder
                                 ? chosen.first()
                                 : QFileInfo(chosen.first()).absolutePath();
    co_return chosen;
}
