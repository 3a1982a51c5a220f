#pragma once
// The application's own file dialogs, shown inside its window:
// FilePickerDialog.qml, a dialog of the component kit over the disk's
// folders. They answer only where the platform has no file dialog of its
// own (DesktopFileDialogs falls back to them). Each dialog starts in the
// folder the previous one ended in.

#include "core/platform/file_dialogs.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

class QuickFileDialogs : public FileDialogs {
public:
    QuickFileDialogs(QQmlEngine& engine, QQuickWindow& window);

    QCoro::Task<QStringList> openFiles(const QString& title, bool multiple,
                                       const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> saveFile(const QString& title,
                                                 const QString& suggestedName,
                                                 const QStringList& extensions) override;
    QCoro::Task<std::optional<QString>> chooseFolder(const QString& title) override;

private:
    // The chosen paths; empty when cancelled (or the window is gone).
    QCoro::Task<QStringList> run(QString mode, QString title, QString suggestedName, bool multiple,
                                 QStringList extensions = {});

    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickWindow> m_window;
    QString m_lastFolder;
};
