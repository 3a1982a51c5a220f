#pragma once
// The desktop's own file dialogs, through the dialog helper of a Qt platform
// theme (the application's, or the one chosen for the dialogs and made at
// the first of them: the desktop portal's or GTK's, see
// platform_theme_choice.h): modal
// to the application's window, titled as the screen asks, the suggested
// name in the name field. Where the platform offers no file dialog, the
// fallback given answers (said once in the log). Each dialog starts in the
// folder the previous one ended in.

#include "core/platform/file_dialogs.h"

#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWindow>

#include <memory>

class DesktopFileDialogs : public FileDialogs {
public:
    // `window`: the dialogs' parent when none of the application's windows
    // has the focus.
    DesktopFileDialogs(QWindow* window, std::unique_ptr<FileDialogs> fallback);

    QCoro::Task<QStringList> openFiles(const QString& title, bool multiple,
                                       const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(const QString& title,
                                                 const QString& suggestedName,
                                                 const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> chooseFolder(const QString& title) override;

    // Whether the platform theme makes file dialogs (else the fallback answers).
    static bool platformOffersDialogs();

    // The name filter that offers only files of these extensions, whatever
    // the case of their letters: "Fichiers PDF, PNG (*.[pP][dD][fF] *.[pP][nN][gG])".
    static QString nameFilterOf(const QStringList& extensions);

private:
    enum class Kind { Open, OpenSeveral, Save, Folder };
    struct Request {
        Kind kind;
        QString title;
        QString suggestedName;
        QStringList extensions;
    };
    struct Shared {
        QString lastFolder;
        bool fallbackLogged = false;
    };
    // The chosen local paths (empty: cancelled); none when the platform has
    // no dialog to show, for the fallback to answer.
    static QCoro::Task<std::optional<QStringList>> run(const std::shared_ptr<Shared>& sharedState,
                                                       const QPointer<QWindow>& mainWindow,
                                                       const Request& asked);

    QPointer<QWindow> m_window;
    std::unique_ptr<FileDialogs> m_fallback;
    // Shared with the dialogs shown, which may end after this is gone.
    std::shared_ptr<Shared> m_shared;
};
