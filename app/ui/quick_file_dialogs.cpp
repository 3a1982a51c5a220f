/*
 * Shows a QML file picker inside the window and hands its answer back as a coroutine result. The
 * three public calls differ in the mode they ask for and all go through run(), which creates a
 * dialog for each call, waits for its answer and remembers the folder for the next one. A cancel,
 * a dialog that cannot be created and a lost window all give an empty list, which the single-path
 * calls turn into nullopt.
 */
#include "quick_file_dialogs.h"

#include "core/completion.h"
#include "core/log.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQuickItem>
#include <QStandardPaths>

namespace {

// Receives the dialog's finished(paths) signal (a signal declared in QML).
class Waiter : public QObject {
    Q_OBJECT
public:
    Completion<QStringList> done;
public Q_SLOTS:
    void finished(const QVariant& paths) { done.complete(paths.toStringList()); }
};

} // namespace

QuickFileDialogs::QuickFileDialogs(QQmlEngine& engine, QQuickWindow& window)
    : m_engine(&engine), m_window(&window)
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // When the documents folder does not exist on disk, the first dialog starts in the home
    // folder.
    m_lastFolder = QDir(documents).exists() ? documents : QDir::homePath();
}

QCoro::Task<QStringList> QuickFileDialogs::openFiles(const QString& title, bool multiple,
                                                     const QStringList& extensions)
{
    return run(QStringLiteral("open"), title, QString(), multiple, extensions);
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::saveFile(const QString& title,
                                                               const QString& suggestedName,
                                                               const QStringList& extensions)
{
    const QStringList chosen = co_await run(QStringLiteral("save"), title,
                                            plainFileName(suggestedName), false, extensions);
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::chooseFolder(const QString& title)
{
    const QStringList chosen = co_await run(QStringLiteral("folder"), title, QString(), false);
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

// The strings are taken by value because the coroutine outlives the call: references could dangle
// once it suspends.
QCoro::Task<QStringList> QuickFileDialogs::run(QString mode, QString title, QString suggestedName,
                                               bool multiple, QStringList extensions)
{
    if (!m_engine || !m_window)
        co_return QStringList();
    QQmlComponent component(m_engine,
                            QUrl(QStringLiteral("qrc:/Quorval/widgets/FilePickerDialog.qml")));
    QObject* dialog = component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue(m_window->contentItem())},
         {QStringLiteral("title"), title},
         {QStringLiteral("mode"), mode},
         {QStringLiteral("multiple"), multiple},
         {QStringLiteral("suggestedName"), suggestedName},
         {QStringLiteral("extensions"), extensions},
         {QStringLiteral("startFolder"), m_lastFolder}});
    if (!dialog) {
        // The caller sees the same empty list as for a cancel; only the log tells the two apart.
        Log::line(u"QuickFileDialogs", component.errorString());
        co_return QStringList();
    }
    // The dialog can be destroyed during the wait, so it is reached through this pointer
    // afterwards.
    QPointer<QObject> guard(dialog);
    Waiter waiter;
    // Connected before open(), so that even an immediate answer is received.
    QObject::connect(dialog, SIGNAL(finished(QVariant)), &waiter, SLOT(finished(QVariant)));
    // A dialog that goes away unanswered (its window closed) is a cancel.
    QObject::connect(dialog, &QObject::destroyed, &waiter,
                     [&waiter] { waiter.done.complete(QStringList()); });
    QMetaObject::invokeMethod(dialog, "open");
    const QStringList chosen = co_await waiter.done.wait();
    if (guard) {
        // Choosing /home/a/x.pdf makes the next dialog start in /home/a, while in folder mode the
        // chosen folder itself is kept. A cancel leaves the last folder as it was.
        if (!chosen.isEmpty())
            m_lastFolder = mode == QLatin1String("folder")
                               ? chosen.first()
                               : QFileInfo(chosen.first()).absolutePath();
        guard->deleteLater();
    }
    co_return chosen;
}

#include "quick_file_dialogs.moc"
