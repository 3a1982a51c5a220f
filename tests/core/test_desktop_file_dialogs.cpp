// The desktop's file dialogs as the application shows them: under Xvfb, on a
// private session bus without a desktop portal, the theme chosen at start-up
// is GTK's, and its file chooser is driven here through GTK itself.

#include "core/platform/desktop_file_dialogs.h"
#include "core/platform/platform_theme_choice.h"
#include "sandbox/scripted_dialogs.h"
#include "support/task_wait.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <private/qguiapplication_p.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>


namespace {

// The file chooser shown, if any.
GtkFileChooser* shownChooser()
{
    GList* windows = gtk_window_list_toplevels();
    GtkFileChooser* found = nullptr;
    for (GList* w = windows; w && !found; w = w->next) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            found = GTK_FILE_CHOOSER(w->data);
    }
    g_list_free(windows);
    return found;
}

GtkFileChooser* waitForChooser()
{
    GtkFileChooser* chooser = nullptr;
    // Null when none came: the caller's check says so.
    if (!QTest::qWaitFor([&] { return (chooser = shownChooser()) != nullptr; }, 20000))
        return nullptr;
    return chooser;
}

QString owned(gchar* text)
{
    const QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

QString titleOf(GtkFileChooser* chooser)
{
    return QString::fromUtf8(gtk_window_get_title(GTK_WINDOW(chooser)));
}

// Whether the chooser's one filter lets a file of that name through.
bool filterPasses(GtkFileChooser* chooser, const char* name)
{
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    bool passes = false;
    if (filters && !filters->next) {
        GtkFileFilterInfo info{};
        info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
        info.display_name = name;
        passes = gtk_file_filter_filter(GTK_FILE_FILTER(filters->data), &info);
    }
    g_slist_free(filters);
    return passes;
}

void answer(GtkFileChooser* chooser, int response)
{
    gtk_dialog_response(GTK_DIALOG(chooser), response);
}

// Goes to `folder` as the user would, and waits until the chooser shows it
// (GTK changes folders in the background).
bool goTo(GtkFileChooser* chooser, const QString& folder)
{
    gtk_file_chooser_set_current_folder(chooser, folder.toUtf8().constData());
    return QTest::qWaitFor(
        [&] { return owned(gtk_file_chooser_get_current_folder(chooser)) == folder; }, 10000);
}

} // namespace

class TestDesktopFileDialogs : public QObject {
    Q_OBJECT
    QWindow m_window;
    ScriptedDialogs* m_fallback = nullptr;
    std::unique_ptr<DesktopFileDialogs> m_dialogs;

private Q_SLOTS:
    void initTestCase()
    {
        m_window.resize(640, 480);
        m_window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_window));
        QVERIFY(DesktopFileDialogs::platformOffersDialogs());
    }

    void init()
    {
        auto fallback = std::make_unique<ScriptedDialogs>();
        m_fallback = fallback.get();
        m_dialogs = std::make_unique<DesktopFileDialogs>(&m_window, std::move(fallback));
    }

    void cleanup()
    {
        // No dialog of the desktop is left open, and none went to the fallback.
        QVERIFY(QTest::qWaitFor([] { return shownChooser() == nullptr; }));
        QVERIFY(m_fallback->calls.empty());
        m_dialogs.reset();
    }

    void saveShowsTheSuggestedNameModallyAndAnswersThePath()
    {
        QTemporaryDir dir;
        auto saving = m_dialogs->saveFile(QStringLiteral("Enregistrer le PDF"),
                                          QStringLiteral("../../tmp/Devis: D-1.pdf"),
                                          {QStringLiteral("pdf")});
        GtkFileChooser* chooser = waitForChooser();
        QVERIFY(chooser);
        QCOMPARE(titleOf(chooser), QStringLiteral("Enregistrer le PDF"));
        QCOMPARE(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
        // Only a plain name is ever suggested.
        QCOMPARE(owned(gtk_file_chooser_get_current_name(chooser)),
                 QStringLiteral("Devis_ D-1.pdf"));
        QVERIFY(filterPasses(chooser, "a.pdf"));
        QVERIFY(filterPasses(chooser, "B.PDF"));
        QVERIFY(!filterPasses(chooser, "c.txt"));

        // Modal to the application's window (which takes no input
        // meanwhile), and over it.
        QVERIFY(QGuiApplication::modalWindow());
        QVERIFY(QGuiApplicationPrivate::instance()->isWindowBlocked(&m_window));
        GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(chooser));
        QVERIFY(gdk_window_get_modal_hint(shown));
        Window parent = 0;
        QVERIFY(XGetTransientForHint(GDK_WINDOW_XDISPLAY(shown), GDK_WINDOW_XID(shown), &parent));
        QCOMPARE(quint64(parent), quint64(m_window.winId()));

        // The user goes to another folder and keeps the name.
        QVERIFY(goTo(chooser, dir.path()));
        answer(chooser, GTK_RESPONSE_OK);
        const std::optional<QString> chosen = TaskWait::result(std::move(saving));
        QCOMPARE(chosen, std::optional<QString>(dir.filePath(QStringLiteral("Devis_ D-1.pdf"))));
        QVERIFY(!QGuiApplication::modalWindow());
        QVERIFY(!QGuiApplicationPrivate::instance()->isWindowBlocked(&m_window));

        // The next dialog starts there; closing it is a cancel.
        auto again = m_dialogs->saveFile(QStringLiteral("Enregistrer"), QStringLiteral("b.txt"), {});
        chooser = waitForChooser();
        QVERIFY(chooser);
        QTRY_COMPARE_WITH_TIMEOUT(owned(gtk_file_chooser_get_current_folder(chooser)), dir.path(),
                                  10000);
        answer(chooser, GTK_RESPONSE_DELETE_EVENT);
        QCOMPARE(TaskWait::result(std::move(again)), std::optional<QString>());
    }

    void openOffersOnlyTheKindsAskedFor()
    {
        auto opening = m_dialogs->openFiles(QStringLiteral("Importer dans le sandbox"), true,
                                            {QStringLiteral("pdf"), QStringLiteral("png")});
        GtkFileChooser* chooser = waitForChooser();
        QVERIFY(chooser);
        QCOMPARE(titleOf(chooser), QStringLiteral("Importer dans le sandbox"));
        QCOMPARE(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
        QVERIFY(gtk_file_chooser_get_select_multiple(chooser));
        QVERIFY(filterPasses(chooser, "a.pdf"));
        QVERIFY(filterPasses(chooser, "B.Png"));
        QVERIFY(!filterPasses(chooser, "c.txt"));
        QVERIFY(!filterPasses(chooser, "pdf"));
        answer(chooser, GTK_RESPONSE_CANCEL);
        QVERIFY(TaskWait::result(std::move(opening)).isEmpty());

        // One file of any kind.
        auto one = m_dialogs->openFiles(QStringLiteral("Joindre un fichier au chat"), false, {});
        chooser = waitForChooser();
        QVERIFY(chooser);
        QVERIFY(!gtk_file_chooser_get_select_multiple(chooser));
        QVERIFY(!gtk_file_chooser_get_filter(chooser));
        answer(chooser, GTK_RESPONSE_DELETE_EVENT);
        QVERIFY(TaskWait::result(std::move(one)).isEmpty());
    }

    void aFolderIsChosen()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Exports")));
        auto choosing = m_dialogs->chooseFolder(QStringLiteral("Dossier de l'export comptable"));
        GtkFileChooser* chooser = waitForChooser();
        QVERIFY(chooser);
        QCOMPARE(titleOf(chooser), QStringLiteral("Dossier de l'export comptable"));
        QCOMPARE(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
        const QString folder = dir.filePath(QStringLiteral("Exports"));
        QVERIFY(goTo(chooser, folder));
        answer(chooser, GTK_RESPONSE_OK);
        QCOMPARE(TaskWait::result(std::move(choosing)), std::optional<QString>(folder));
    }
};

int main(int argc, char** argv)
{
    TestEnv::prepareProcess();
    // The application's own start-up choice: no portal on this bus, so GTK,
    // made by the dialogs themselves (the application keeps Qt's own theme).
    PlatformThemeChoice::Arguments arguments = PlatformThemeChoice::forThisProcess(argc, argv);
    if (arguments.argc() != argc ||
        PlatformThemeChoice::dialogsTheme() != QLatin1String(PlatformThemeChoice::kGtk)) {
        qCritical("the GTK theme was not chosen: run under Xvfb on a bus without a portal");
        return 1;
    }
    QGuiApplication app(arguments.argc(), arguments.argv());
    TestEnv::installWarningGuard();
    TestDesktopFileDialogs tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return TestEnv::finish(QTest::qExec(&tc, argc, argv));
}

#include "test_desktop_file_dialogs.moc"
