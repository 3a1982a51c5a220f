/*
 * Drives the scheduler screen through its QML object names and checks both what it shows and what
 * reaches the test peer. load() scripts a list and refreshes the registry's scheduler,
 * openScreen() builds the window on it, and click() and type() stand in for the user. Requests are
 * then read back with paramsOf(), while effects that arrive through the event loop are awaited
 * with the QTRY macros. The editor tests near the end need no window and work on a TaskEditor
 * directly.
 */
#include "core/providers/scheduler_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/scheduler/task_editor.h"

#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module has to be imported by name, or the linker may leave it out and
// "import Quorval" would fail at run time.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The two tasks differ on purpose-relevant points: t1 is enabled and has a prompt and a label, t2
// is disabled, has an empty prompt and an interval of 45 that the picker does not offer. Neither
// has a last run.
const char* const kTwo =
    "{'tasks':["
    "{'id':'t1','name':'Résumé quotidien','prompt':'Liste mes "
    "rendez-vous','schedule':'daily@08:00',"
    "'schedule_label':'Tous les jours à 08:00','enabled':true},"
    "{'id':'t2','name':'Veille','prompt':'','schedule':'interval@45','enabled':false}]}";

const QByteArray kScreen = "import Quorval\nSchedulerScreen {}";

} // namespace

// The scheduler screen offscreen, on the registry's holders and the test
// peer, and the editor state of its dialogs.
class TestSchedulerScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Declared after m_link, so it is destroyed first even without cleanup().
    std::unique_ptr<QmlWindow> m_window;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // Cards share the names of their inner items, so the search starts from one card, such as
    // taskCard_t1.
    QQuickItem* inCard(const QString& card, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(card), name);
        // QVERIFY returns without a value and cannot be used in a function that returns one, so a
        // missing item ends the whole test program.
        if (!item)
            qFatal("no item %s in %s", qPrintable(name), qPrintable(card));
        return item;
    }
    bool isOpen(const QString& name) const { return m_window->isOpen(name); }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    // Emits clicked directly, with no mouse event, so a disabled item would react too. That is why
    // the tests check isEnabled() separately.
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    void click(const QString& name) { click(find(name)); }
    // Replaces the whole text of the field; it does not append to it.
    void type(const QString& field, const QString& value)
    {
        find(field)->setProperty("text", value);
    }
    QString snack() const { return m_window->snackText(); }
    QString snackTone() const
    {
        return m_window->findObject(QStringLiteral("snackBar"))->property("tone").toString();
    }
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    // When this returns the scheduler holds the new tasks. An open screen may follow a little
    // later, hence the QTRY check after a second load.
    void load(const char* tasks)
    {
        m_link->peer.replyOk("scheduler.list", quotedJson(tasks));
        TaskWait::result(HolderRegistry::instance().scheduler().refresh());
    }
    // Waits for the request to arrive. If none comes it gives a null Json, so the caller's
    // comparison fails; at() on a null would throw.
    Json paramsOf(const char* method, int from)
    {
        const Json frame = m_link->peer.waitForMethod(method, from);
        return frame.is_null() ? Json() : frame.at("params");
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so scripted replies and frame
    // counts do not carry over.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        // The window goes first, because its items are bound to holders that use the link.
        m_window.reset();
        m_link.reset();
    }

    void emptyStateAndCards()
    {
        load("{'tasks':[]}");
        openScreen();
        QVERIFY(find("emptyState")->isVisible());
        QCOMPARE(text("emptyTitle"), QStringLiteral("Aucune automatisation"));
        QCOMPARE(text("emptyText"),
                 QStringLiteral("Appuyez sur + pour créer une tâche planifiée.\n"
                                "L'agent l'exécutera automatiquement selon le planning."));

        load(kTwo);
        QTRY_VERIFY(!find("emptyState")->isVisible());
        QCOMPARE(inCard("taskCard_t1", "scheduleLabel")->property("text").toString(),
                 QStringLiteral("Tous les jours à 08:00"));
        // No last_run_unix in the data is shown as a task that has not run yet.
        QCOMPARE(inCard("taskCard_t1", "lastRunLabel")->property("text").toString(),
                 QStringLiteral("Jamais exécutée"));
        QVERIFY(inCard("taskCard_t1", "taskPrompt")->isVisible());
        // An empty prompt hides its line in the card.
        QVERIFY(!inCard("taskCard_t2", "taskPrompt")->isVisible());
        QVERIFY(inCard("taskCard_t1", "taskSwitch")->property("checked").toBool());
        QVERIFY(!inCard("taskCard_t2", "taskSwitch")->property("checked").toBool());
    }

    void creatingATask()
    {
        load(kTwo);
        openScreen();
        click("newTaskButton");
        QTRY_VERIFY(isOpen("taskDialog"));
        QCOMPARE(text("confirmButton"), QStringLiteral("Créer"));
        QVERIFY(!find("confirmButton")->isEnabled());
        type("nameField", QStringLiteral("   "));
        type("promptField", QStringLiteral("Liste"));
        // With the prompt filled in, the name of three spaces is what keeps the button disabled.
        QVERIFY(!find("confirmButton")->isEnabled());

        type("nameField", QStringLiteral("  Résumé du soir "));
        QVERIFY(find("confirmButton")->isEnabled());
        const int from = m_link->peer.frames().size();
        click("confirmButton");
        // The name is sent without its outer spaces: "  Résumé du soir " becomes "Résumé du soir".
        // No picker was touched, so daily@08:00 is the editor's default schedule.
        QCOMPARE_JSON(
            paramsOf("scheduler.create", from),
            quotedJson("{'name':'Résumé du soir','prompt':'Liste','schedule':'daily@08:00'}"));
        QTRY_COMPARE(snack(), QStringLiteral("Automatisation « Résumé du soir » créée."));
        QCOMPARE(snackTone(), QStringLiteral("success"));
        QTRY_VERIFY(!isOpen("taskDialog"));
    }

    void aCreateWhileTheLinkIsDownKeepsTheDialog()
    {
        load(kTwo);
        openScreen();
        // Cut before the dialog opens, so the create cannot be sent. The text typed must survive
        // the failure and the button must be enabled again for another attempt.
        m_link->daemon().disconnect();
        click("newTaskButton");
        QTRY_VERIFY(isOpen("taskDialog"));
        type("nameField", QStringLiteral("Résumé"));
        type("promptField", QStringLiteral("Liste"));
        click("confirmButton");
        QTRY_COMPARE(snack(), QStringLiteral("Erreur lors de la création. Daemon connecté ?"));
        QVERIFY(isOpen("taskDialog"));
        QCOMPARE(text("nameField"), QStringLiteral("Résumé"));
        QVERIFY(find("confirmButton")->isEnabled());
    }

    // An interval of 45 minutes opens on "1 heure" and is saved as 60.
    void editingATask()
    {
        load(kTwo);
        openScreen();
        click(inCard("taskCard_t2", "editButton"));
        QTRY_VERIFY(isOpen("taskDialog"));
        QCOMPARE(text("nameField"), QStringLiteral("Veille"));
        QCOMPARE(text("confirmButton"), QStringLiteral("Enregistrer"));
        QCOMPARE(find("intervalPicker")->property("displayText").toString(),
                 QStringLiteral("1 heure"));
        QVERIFY(!find("confirmButton")->isEnabled()); // no instruction yet
        type("promptField", QStringLiteral("Cherche les appels d'offres"));

        // Without a reply the save stays pending, which keeps the saving state in place long
        // enough to be checked.
        m_link->peer.replyNever("scheduler.update");
        const int from = m_link->peer.frames().size();
        click("confirmButton");
        // Returns once the request has reached the peer, so the save is under way and the texts
        // below need no retry.
        const Json sent = paramsOf("scheduler.update", from);
        QCOMPARE(text("confirmButton"), QStringLiteral("Enregistrement…"));
        QVERIFY(!find("confirmButton")->isEnabled());
        QVERIFY(!find("cancelButton")->isEnabled());
        QCOMPARE(QString::fromStdString(sent["schedule"].get<std::string>()),
                 QStringLiteral("interval@60"));
        QCOMPARE(QString::fromStdString(sent["id"].get<std::string>()), QStringLiteral("t2"));
        // Compared as a plain string: the apostrophe in this prompt is the character that
        // quotedJson takes as a quote.
        QCOMPARE(QString::fromStdString(sent["prompt"].get<std::string>()),
                 QStringLiteral("Cherche les appels d'offres"));
    }

    void theSwitchShowsTheStoredState()
    {
        load(kTwo);
        openScreen();
        QList<Json> held;
        m_link->peer.setHandler("scheduler.toggle",
                                [&](const Json& request) -> std::optional<Json> {
                                    held << request;
                                    return std::nullopt;
                                });
        QQuickItem* toggle = inCard("taskCard_t1", "taskSwitch");
        click(toggle);
        QTRY_COMPARE(held.size(), 1);
        QCOMPARE_JSON(held.first()["params"], quotedJson("{'id':'t1','enabled':false}"));
        // The click has sent its request, but the switch keeps the stored state until a reload
        // brings the new one.
        QVERIFY(toggle->property("checked").toBool());

        // Scripted before the toggle is answered, since that answer sets off the reload. Only t1
        // changes here, as t2 is already disabled.
        m_link->peer.replyOk(
            "scheduler.list",
            quotedJson(QByteArray(kTwo).replace("'enabled':true", "'enabled':false").constData()));
        m_link->peer.answer(held.first(), DaemonPeer::okReply(held.first(), Json::object()));
        // Looked up again, so the check holds even if the reload has rebuilt the card and its
        // switch.
        QTRY_VERIFY(!inCard("taskCard_t1", "taskSwitch")->property("checked").toBool());
    }

    void deletingIsConfirmed()
    {
        load(kTwo);
        openScreen();
        click(inCard("taskCard_t1", "deleteButton"));
        QTRY_VERIFY(isOpen("deleteDialog"));
        QCOMPARE(m_window->findObject("deleteDialog")->property("title").toString(),
                 QStringLiteral("Supprimer l'automatisation ?"));
        QCOMPARE(text("confirmText"),
                 QStringLiteral("« Résumé quotidien » sera définitivement supprimée."));
        click("confirmCancel");
        QTRY_VERIFY(!isOpen("deleteDialog"));
        // Gives a delete sent by mistake time to arrive before the count of 0 is checked.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf("scheduler.delete"), 0);

        click(inCard("taskCard_t1", "deleteButton"));
        QTRY_VERIFY(isOpen("deleteDialog"));
        const int from = m_link->peer.frames().size();
        click("confirmDelete");
        QCOMPARE_JSON(paramsOf("scheduler.delete", from), quotedJson("{'id':'t1'}"));
    }

    // The editor of the dialogs, on its own.
    void editorDays()
    {
        TaskEditor editor;
        editor.setType(int(ScheduleType::specificDays));
        editor.chooseWeekend();
        // The weekend is samedi and dimanche, so dimanche alone is left. The next call tries to
        // remove it too and is refused: the last selected day stays.
        editor.setDaySelected(QStringLiteral("samedi"), false);
        QCOMPARE(editor.days(), QStringList{"dimanche"});
        editor.setDaySelected(QStringLiteral("dimanche"), false);
        QCOMPARE(editor.days(), QStringList{"dimanche"});
        editor.chooseAllDays();
        QCOMPARE(editor.days().size(), 7);
        // Replaces the seven days by the five from lundi to vendredi; adding samedi makes six,
        // written in the order of the week.
        editor.chooseWorkingDays();
        editor.setDaySelected(QStringLiteral("samedi"), true);
        QCOMPARE(editor.scheduleString(),
                 QStringLiteral("days@lundi,mardi,mercredi,jeudi,vendredi,samedi@08:00"));

        // Back to every day: the days stay in the editor but are not written.
        editor.setType(int(ScheduleType::daily));
        QCOMPARE(editor.scheduleString(), QStringLiteral("daily@08:00"));
        QCOMPARE(editor.days().size(), 6);
    }

    // "anyDay" is true for schedules without a day set as well, since noDaySelected() is expected
    // to be false for them. "written" is what the editor gives back for the stored text.
    void editorLoading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("anyDay");
        QTest::addColumn<QString>("written");
        QTest::newRow("capitalised days")
            << "days@Lundi,Mardi@09:00" << true << "days@lundi,mardi@09:00";
        // "lundi@mardi" is not a weekday, so no day is selected, while the time 09:00 is still
        // read.
        QTest::newRow("no known day") << "days@lundi@mardi@09:00" << false << "days@@09:00";
        // Both parts are brought into range: hour 25 becomes 23, and minute 07 becomes 05, a
        // multiple of five. In the same way 08:37 becomes 08:35 below.
        QTest::newRow("hour out of range") << "daily@25:07" << true << "daily@23:05";
        QTest::newRow("negative hour") << "daily@-3:00" << true << "daily@00:00";
        QTest::newRow("CRM reminder") << "daily@08:37" << true << "daily@08:35";
        QTest::newRow("hourly") << "hourly" << true << "interval@60";
    }

    void editorLoading()
    {
        QFETCH(QString, stored);
        QFETCH(bool, anyDay);
        QFETCH(QString, written);
        TaskEditor editor;
        // Name and prompt are filled in so that isValid() depends on the schedule alone.
        editor.setName(QStringLiteral("Nom"));
        editor.setPrompt(QStringLiteral("Instruction"));
        editor.load(stored);
        QVERIFY(editor.hour() >= 0 && editor.hour() <= 23);
        QCOMPARE(editor.noDaySelected(), !anyDay);
        QCOMPARE(editor.scheduleString(), written);
        // A day set without any weekday cannot be saved.
        QCOMPARE(editor.isValid(), anyDay || editor.type() != int(ScheduleType::specificDays));
    }

    void aStoredDaySetWithoutWeekdayCannotBeSaved()
    {
        // The same malformed day set as in the editor rows, this time opened from a card: no
        // weekday is recognised, but the hour is.
        load("{'tasks':[{'id':'t3','name':'Relances','prompt':'Relance','schedule':'days@lundi@"
             "mardi@10:00'}]}");
        openScreen();
        click(inCard("taskCard_t3", "editButton"));
        QTRY_VERIFY(isOpen("taskDialog"));
        QVERIFY(find("noDayError")->isVisible());
        QCOMPARE(text("noDayError"), QStringLiteral("Sélectionnez au moins un jour."));
        QVERIFY(!find("confirmButton")->isEnabled());
        // Choosing one day is enough to make the task valid again, because its name, prompt and
        // hour were loaded.
        click("day_mardi");
        QVERIFY(find("day_mardi")->property("checked").toBool());
        QVERIFY(find("confirmButton")->isEnabled());
        QCOMPARE(find("hourPicker")->property("displayText").toString(), QStringLiteral("10 h"));
    }
};

QUORVAL_TEST_MAIN(TestSchedulerScreen)
#include "test_scheduler_screen.moc"
