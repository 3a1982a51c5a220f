#pragma once
// The file dialogs, as the screens ask for them: choose files to open, a
// path to save to or a folder. The application installs the desktop's own
// (DesktopFileDialogs, over its own picker where the desktop has none);
// tests install scripted ones.

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    // The chosen files' paths, in the order of the choice; empty when the
    // user cancelled. Given `extensions` (lower case, without the dot), only
    // files of those extensions are offered, in any case.
    virtual QCoro::Task<QStringList> openFiles(const QString& title, bool multiple,
                                               const QStringList& extensions = {}) = 0;
    // The chosen path; none when the user cancelled. `suggestedName` is a
    // plain file name (see plainFileName) shown as the first choice; given
    // `extensions`, only files of those extensions are listed.
    virtual QCoro::Task<std::optional<QString>> saveFile(const QString& title,
                                                         const QString& suggestedName,
                                                         const QStringList& extensions = {}) = 0;
    // The chosen folder; none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder(const QString& title) = 0;

    // The dialogs of the run; none installed: every call answers "cancelled".
    static FileDialogs& instance();
    static void setInstance(std::unique_ptr<FileDialogs> dialogs); // nullptr: none

    // `name` reduced to a plain file name that cannot leave a folder: the
    // part after its last "/" or "\", without control characters or the
    // characters that desktops refuse in names, and never "", "." or "..";
    // `fallback` then.
    static QString plainFileName(const QString& name,
                                 const QString& fallback = QStringLiteral("fichier"));
};
