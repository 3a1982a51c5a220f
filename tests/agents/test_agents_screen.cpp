// The agents screen offscreen, on the registry's holders and the test peer
// (with the development daemon's sessions): the layouts and the panel's
// side, the sessions and their actions, the composer, the bubbles of every
// kind and tool state, the greeting and its suggestions.
#include "core/platform/file_dialogs.h"
#include "core/platform/preferences.h"
#include "core/providers/chat_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/ui_prefs_provider.h"
#include "look/qml_window.h"
#include "sample_files.h"
#include "sandbox/scripted_dialogs.h"
#include "session_store.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"

#include <QMimeData>
#include <QRegularExpression>
#include <functional>
#include <QQuickTextDocument>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The screen is the root of the window's QML, so the tests can resize it directly to change the
// layout.
const QByteArray kScreen = "import Quorval\nAgentsScreen {}";

QString pngBase64()
{
    // A small picture as base64 text: the tool events carry it in this form, and the file tests
    // decode it again for fixture().
    return QString::fromLatin1(SampleFiles::png(32, 18).toBase64());
}

// A file of these bytes in `dir`; its path.
QString fixture(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // The file object closes when the function returns, so the bytes are on disk before the caller
    // uses the path.
    return file.fileName();
}

} // namespace

// Each test prepares the peer and the preferences, opens its own window with openScreen, then acts
// on items by name. It checks both sides: what the screen shows and which requests the peer
// received. init and cleanup rebuild everything around each test, so sessions, history and
// requests do not pass from one to the next.
class TestAgentsScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<SessionStore> m_sessions;
    std::unique_ptr<QmlWindow> m_window;
    // Not owned: FileDialogs holds the object from init until cleanup replaces it, and the pointer
    // must not be used outside that span.
    ScriptedDialogs* m_dialogs = nullptr;
    std::unique_ptr<InstalledLauncher> m_launcher;

    ChatProvider& chat() { return HolderRegistry::instance().chat(); }
    DaemonProvider& daemon() { return m_link->daemon(); }
    // Looks once and returns null when the item is absent or hidden, so it suits checks of absence
    // and polled conditions. need() is the waiting form.
    QQuickItem* shown(const QString& name, QQuickItem* from = nullptr) const
    {
        return QmlFind::item(from ? from : m_window->window().contentItem(), name,
                             QmlFind::Visibility::VisibleOnly);
    }
    // The shown item of that name, waited for.
    QQuickItem* need(const QString& name, QQuickItem* from = nullptr) const
    {
        QQuickItem* item = nullptr;
        // Events are processed while waiting, which lets bindings, animations and peer replies
        // make the item appear. The condition stores its last find in item, so nothing is searched
        // again afterwards.
        QTest::qWaitFor([&] { return (item = shown(name, from)) != nullptr; }, 5000);
        // Ends the whole run, because the callers use the pointer without checking it.
        if (!item)
            qFatal("no shown item %s", qPrintable(name));
        return item;
    }
    QString text(const QString& name, QQuickItem* from = nullptr) const
    {
        return need(name, from)->property("text").toString();
    }
    void press(const QString& name, QQuickItem* from = nullptr)
    {
        // Emits the signal without looking at the enabled state; tests that care check isEnabled
        // themselves. A failure here returns from this helper only, and the calling test goes on,
        // already marked as failed.
        QVERIFY(QMetaObject::invokeMethod(need(name, from), "clicked"));
    }
    QString snack() const { return m_window->snackText(QStringLiteral("agentsSnack")); }
    bool waitSnack(const QString& expected) const
    {
        const bool ok = QTest::qWaitFor([&] { return snack() == expected; }, 5000);
        // The text actually shown is logged, since the caller's QVERIFY would only report false.
        if (!ok)
            qWarning("snack bar shows \"%s\"", qPrintable(snack()));
        return ok;
    }
    // The default width is above the 800 limit of the wide layout, so the session panel is inline
    // unless a test asks otherwise.
    void openScreen(int width = 1100)
    {
        m_window = std::make_unique<QmlWindow>(kScreen, width, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    // Scene coordinates, so that items with different parents can be compared.
    qreal sceneX(const QString& name) { return need(name)->mapToScene(QPointF(0, 0)).x(); }
    // The session's menu, then one of its entries.
    void chooseInMenu(const QString& session, const QString& entry)
    {
        // Every tile has a button of this name, so the search is limited to the tile of the
        // session.
        press(QStringLiteral("sessionMenuButton"), need(QStringLiteral("session_") + session));
        // The menu entry is searched in the whole window, because an open menu is not a child of
        // the tile.
        QVERIFY(QTest::qWaitFor([&] { return shown(entry) != nullptr; }));
        QMetaObject::invokeMethod(shown(entry), "triggered");
    }
    // The texts of the shown items of that name (a TextEdit's plain text).
    QStringList shownTexts(const QString& name) const
    {
        QStringList out;
        collect(m_window->window().contentItem(), name, out);
        return out;
    }
    // Appends in tree order, an item before its children, and the list comparisons in the tests
    // depend on that order.
    static void collect(QQuickItem* item, const QString& name, QStringList& out)
    {
        // A hidden item ends the descent, since its children are not visible either.
        if (!item->isVisible())
            return;
        if (item->objectName() == name) {
            QString plain;
            // An item without this property gives a null pointer and falls through to "text". For
            // a TextEdit the document is read instead, because its text property may hold markup.
            if (item->property("textDocument").value<QQuickTextDocument*>())
                plain = item->property("textDocument")
                            .value<QQuickTextDocument*>()
                            ->textDocument()
                            ->toPlainText();
            else
                plain = item->property("text").toString();
            out << plain;
        }
        const auto children = item->childItems();
        for (QQuickItem* child : children)
            collect(child, name, out);
    }
    QList<QQuickItem*> shownItems(const QString& name) const
    {
        QList<QQuickItem*> out;
        // A std::function, because the lambda has to call itself by name.
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible())
                return;
            if (item->objectName() == name)
                out << item;
            const auto children = item->childItems();
            for (QQuickItem* child : children)
                walk(child);
        };
        walk(m_window->window().contentItem());
        return out;
    }
    // Every message of the conversation laid out, however long it is.
    void showAll() { m_window->root()->setHeight(4000); }
    // A count of everything received so far. To show that nothing was sent, call roundTrip first.
    int sentAt(const QString& method) { return m_link->peer.countOf(method); }
    // Real key presses (ASCII letters) into the focused item.
    void typeKeys(const char* text)
    {
        // Goes through the window to whatever item has focus, so the caller must set the focus
        // beforehand.
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&m_window->window(), *c);
    }

    // A drag of these addresses enters the window over `over`; with `drop`
    // it is dropped there. Whether the window took the drag.
    bool dragOnto(QQuickItem* over, const QList<QUrl>& urls, bool drop)
    {
        // Lives on the stack, which is enough because the events are sent and handled before the
        // function returns, not posted.
        QMimeData mime;
        mime.setUrls(urls);
        const QPointF at = over->mapToScene(QPointF(over->width() / 2, over->height() / 2));
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window->window(), &enter);
        // Without a drop the drag is left hovering over the window, and the caller sends the leave
        // event when it needs one. A refused enter is never followed by a drop.
        if (!enter.isAccepted() || !drop)
            return enter.isAccepted();
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&m_window->window(), &dropped);
        return dropped.isAccepted();
    }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_sessions = std::make_unique<SessionStore>();
        m_sessions->addSamples();
        // The store must answer on the peer before loadSessions asks, and the list is awaited so
        // that the screen opens with its sessions present.
        m_sessions->install(m_link->peer);
        TaskWait::result(daemon().loadSessions());
        // No daily briefing unless a test asks for one.
        Preferences::instance().setString(
            QStringLiteral("briefing_last_date"),
            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The plain pointer is taken before the move below empties the unique_ptr.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
        m_launcher = std::make_unique<InstalledLauncher>();
    }
    void cleanup()
    {
        // The window goes first, while the holders its QML reads still exist.
        m_window.reset();
        m_launcher.reset();
        FileDialogs::setInstance(nullptr);
        // The peer goes before the store that was installed on it.
        m_link.reset();
        m_sessions.reset();
    }

    void theLayoutFollowsTheWidthAndThePanelSide()
    {
        // 800 wide is wide: the panel inline, on the left.
        openScreen(800);
        need(QStringLiteral("inlinePanel"));
        QVERIFY(!shown(QStringLiteral("drawerButton")));
        // The panel's side is checked by comparing positions with the conversation area rather
        // than against fixed coordinates.
        QVERIFY(sceneX(QStringLiteral("sessionPanel")) <
                sceneX(QStringLiteral("agentsEmptyState")));
        QCOMPARE(need(QStringLiteral("panelToggle"))->property("toolTip").toString(),
                 QStringLiteral("Fermer l'historique"));
        QCOMPARE(text(QStringLiteral("appBarTitle")), QStringLiteral("Agent QUORVAL"));
        QCOMPARE(text(QStringLiteral("appBarSubtitle")), daemon().currentSessionTitle());
        QCOMPARE(text(QStringLiteral("connectionLabel")), QStringLiteral("Connecté"));

        // The side changes in the settings: the panel moves at once.
        HolderRegistry::instance().uiPrefs().setSessionPanelRight(true);
        // The toggle has a different name on each side, so the appearance of this one shows that
        // the side has changed.
        QVERIFY(
            QTest::qWaitFor([&] { return shown(QStringLiteral("panelToggleRight")) != nullptr; }));
        QVERIFY(!shown(QStringLiteral("panelToggle")));
        // The items may be laid out some frames after the setting changes, so the positions are
        // polled.
        QVERIFY(QTest::qWaitFor([&] {
            return sceneX(QStringLiteral("sessionPanel")) >
                   sceneX(QStringLiteral("agentsEmptyState"));
        }));

        // The toggle closes it; its tooltip says what it would do.
        press(QStringLiteral("panelToggleRight"));
        QCOMPARE(need(QStringLiteral("panelToggleRight"))->property("toolTip").toString(),
                 QStringLiteral("Historique des conversations"));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("inlinePanel")); }));
        press(QStringLiteral("panelToggleRight"));
        need(QStringLiteral("inlinePanel"));

        // 799 is narrow: a drawer from that side.
        m_window->root()->setWidth(799);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("inlinePanel")); }));
        // The panel is still set to the right, so the left drawer button must stay away in the
        // narrow layout too.
        QVERIFY(!shown(QStringLiteral("drawerButton")));
        press(QStringLiteral("drawerButtonRight"));
        QVERIFY(QTest::qWaitFor([&] { return m_window->isOpen(QStringLiteral("sessionDrawer")); }));
        QCOMPARE(m_window->findObject(QStringLiteral("sessionDrawer"))->property("edge").toInt(),
                 int(Qt::RightEdge));
        // Choosing in the drawer closes it.
        press(QStringLiteral("newSessionButton"),
              m_window->findObject(QStringLiteral("sessionDrawer"))
                  ->property("contentItem")
                  .value<QQuickItem*>());
        QVERIFY(
            QTest::qWaitFor([&] { return !m_window->isOpen(QStringLiteral("sessionDrawer")); }));
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("session.new")).is_null());

        // The window is still narrow, so going back to the left moves the drawer and its button,
        // not an inline panel.
        HolderRegistry::instance().uiPrefs().setSessionPanelRight(false);
        need(QStringLiteral("drawerButton"));
        QCOMPARE(m_window->findObject(QStringLiteral("sessionDrawer"))->property("edge").toInt(),
                 int(Qt::LeftEdge));
    }

    void sessionsComeInDayGroups()
    {
        openScreen();
        need(QStringLiteral("session_default"));
        const QStringList groups{shownTexts(QStringLiteral("sessionGroup_Aujourd'hui")) +
                                 shownTexts(QStringLiteral("sessionGroup_Hier")) +
                                 shownTexts(QStringLiteral("sessionGroup_Cette semaine")) +
                                 shownTexts(QStringLiteral("sessionGroup_Plus ancien"))};
        // Each lookup gives one text when its heading is shown once, so a heading that is missing
        // or doubled changes the list.
        QCOMPARE(groups, (QStringList{"Aujourd'hui", "Hier", "Cette semaine", "Plus ancien"}));
        // Newest first: today's sample before "default" only when it is newer.
        QCOMPARE(text(QStringLiteral("sessionDetail"), need(QStringLiteral("session_session_2"))),
                 QStringLiteral("17:40 · 6 msg"));
        QCOMPARE(text(QStringLiteral("sessionTitle"), need(QStringLiteral("session_session_4"))),
                 QStringLiteral("Point trésorerie de mars"));

        // "default" cannot be deleted; the others can.
        press(QStringLiteral("sessionMenuButton"), need(QStringLiteral("session_default")));
        // Waiting for this entry means that the menu is open, which gives the absence of
        // "deleteItem" below its meaning.
        need(QStringLiteral("renameItem"));
        need(QStringLiteral("clearItem"));
        QVERIFY(!shown(QStringLiteral("deleteItem")));
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        // The first menu must be gone before the next opens, or its entries could be taken for
        // those of the second.
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("renameItem")); }));
        press(QStringLiteral("sessionMenuButton"), need(QStringLiteral("session_session_3")));
        need(QStringLiteral("deleteItem"));
    }

    void sessionActions()
    {
        // A conversation kept for session_2.
        Preferences::instance().setString(
            QStringLiteral("chat_history_uid-1_session_2"),
            QStringLiteral(
                R"([{"id":"1","text":"Relance envoyée ?","type":"user","timestamp":"2025-06-10T09:00:00.000"}])"));
        // Opened after the history was stored under the user's and the session's id, so that
        // switching to session_2 finds it.
        openScreen();
        // A click on another session switches the daemon, then the conversation.
        m_window->click(need(QStringLiteral("session_session_2")));
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("session.switch"))["params"],
                      (Json{{"id", "session_2"}}));
        // The peer's receipt of the request comes first and the conversation follows later, so the
        // two are awaited separately.
        QVERIFY(QTest::qWaitFor([&] { return chat().sessionId() == QStringLiteral("session_2"); }));
        QCOMPARE(text(QStringLiteral("bubbleText")), QStringLiteral("Relance envoyée ?"));
        // The active one does nothing.
        m_window->click(need(QStringLiteral("session_session_2")));
        // A completed exchange gives a request sent by mistake the time to arrive before the count
        // is read. The same pattern supports the other "nothing was sent" checks.
        m_link->roundTrip();
        QCOMPARE(sentAt(QStringLiteral("session.switch")), 1);

        // Rename: the field holds the title; blanks do nothing; the title is trimmed.
        chooseInMenu(QStringLiteral("session_3"), QStringLiteral("renameItem"));
        QVERIFY(QTest::qWaitFor([&] { return m_window->isOpen(QStringLiteral("renameDialog")); }));
        QCOMPARE(text(QStringLiteral("renameFieldInput")),
                 QStringLiteral("Planning du chantier rue Garibaldi, Lyon"));
        // Replaces the old title with three blanks: confirming closes the dialog, but no rename
        // may reach the peer.
        need(QStringLiteral("renameFieldInput"))->setProperty("text", QStringLiteral("   "));
        press(QStringLiteral("renameConfirm"));
        QVERIFY(QTest::qWaitFor([&] { return !m_window->isOpen(QStringLiteral("renameDialog")); }));
        m_link->roundTrip();
        QCOMPARE(sentAt(QStringLiteral("session.rename")), 0);
        chooseInMenu(QStringLiteral("session_3"), QStringLiteral("renameItem"));
        need(QStringLiteral("renameFieldInput"))
            ->setProperty("text", QStringLiteral("  Chantier Lyon "));
        press(QStringLiteral("renameConfirm"));
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("session.rename"))["params"],
                      (Json{{"id", "session_3"}, {"title", "Chantier Lyon"}}));
        QVERIFY(QTest::qWaitFor([&] {
            // The tile is looked up again at each poll, because a refreshed list may replace it
            // and leave an old pointer dangling.
            QQuickItem* tile = shown(QStringLiteral("session_session_3"));
            return tile &&
                   text(QStringLiteral("sessionTitle"), tile) == QStringLiteral("Chantier Lyon");
        }));

        // Clear the shown session: on the daemon, its local copy, and the view.
        chooseInMenu(QStringLiteral("session_2"), QStringLiteral("clearItem"));
        QVERIFY(QTest::qWaitFor(
            [&] { return m_window->isOpen(QStringLiteral("clearSessionDialog")); }));
        // The title in the question is that of the session whose menu was used, so a mix-up of
        // sessions would show here.
        QCOMPARE(text(QStringLiteral("confirmText")),
                 QStringLiteral(
                     "L'historique de « Relance facture F2025-014 (SARL Bâtisol) » sera effacé. "
                     "La session est conservée."));
        QCOMPARE(text(QStringLiteral("confirmDelete")), QStringLiteral("Vider"));
        press(QStringLiteral("confirmDelete"));
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("conversation.clear"))["params"],
                      (Json{{"id", "session_2"}}));
        QVERIFY(QTest::qWaitFor([&] { return chat().messages().empty(); }));
        need(QStringLiteral("agentsEmptyState"));
        // The stored copy must go as well, or the cleared messages would come back at the next
        // switch to this session.
        QVERIFY(!Preferences::instance().getString(QStringLiteral("chat_history_uid-1_session_2")));

        // "Annuler" leaves everything as it was.
        chooseInMenu(QStringLiteral("session_4"), QStringLiteral("deleteItem"));
        QVERIFY(QTest::qWaitFor(
            [&] { return m_window->isOpen(QStringLiteral("deleteSessionDialog")); }));
        press(QStringLiteral("confirmCancel"));
        QVERIFY(QTest::qWaitFor(
            [&] { return !m_window->isOpen(QStringLiteral("deleteSessionDialog")); }));
        m_link->roundTrip();
        // The request would have been sent on confirmation, so zero after the round trip shows
        // that cancelling stopped it.
        QCOMPARE(sentAt(QStringLiteral("session.delete")), 0);

        // Deleting the active session shows "default" again.
        chooseInMenu(QStringLiteral("session_2"), QStringLiteral("deleteItem"));
        QCOMPARE(text(QStringLiteral("confirmText")),
                 QStringLiteral("La conversation « Relance facture F2025-014 (SARL Bâtisol) » sera "
                                "définitivement supprimée."));
        press(QStringLiteral("confirmDelete"));
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("session.delete"))["params"],
                      (Json{{"id", "session_2"}}));
        // The conversation on screen has lost its session, so the chat must move to another one;
        // "default" fits because it cannot be deleted.
        QVERIFY(QTest::qWaitFor([&] { return chat().sessionId() == QStringLiteral("default"); }));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("session_session_2")); }));

        // "Nouveau" makes a session and enters it.
        press(QStringLiteral("newSessionButton"));
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("session.new")).is_null());
        // The samples used here go up to session_4. The new id is session_5 although session_2 has
        // just been deleted: a freed number is not taken again.
        QVERIFY(QTest::qWaitFor([&] { return chat().sessionId() == QStringLiteral("session_5"); }));
    }

    void offlineTheActionsSayWhy()
    {
        openScreen();
        // Disconnects after the screen has opened, so the test covers the change to offline and
        // not only a screen that starts that way.
        daemon().disconnect();
        need(QStringLiteral("disconnectedBanner"));
        QCOMPARE(text(QStringLiteral("connectionLabel")), QStringLiteral("Hors ligne"));
        QVERIFY(!need(QStringLiteral("newConversationButton"))->isEnabled());
        need(QStringLiteral("emptyOffline"));
        QVERIFY(!need(QStringLiteral("composerFieldInput"))->isEnabled());
        QCOMPARE(need(QStringLiteral("composerFieldInput"))->property("placeholderText").toString(),
                 QStringLiteral("Connectez le daemon pour chatter"));
        // After a disconnect the list is empty; a rename still fails with the reason.
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("noSessions")) != nullptr; }));
        // With an empty list there is no tile whose menu could be opened, so the screen's function
        // is called directly. A function written in QML takes its arguments as QVariant, hence the
        // wrapping.
        QMetaObject::invokeMethod(need(QStringLiteral("agentsScreen")), "askRename",
                                  Q_ARG(QVariant, QStringLiteral("session_3")),
                                  Q_ARG(QVariant, QStringLiteral("Planning")));
        QVERIFY(QTest::qWaitFor([&] { return m_window->isOpen(QStringLiteral("renameDialog")); }));
        press(QStringLiteral("renameConfirm"));
        QVERIFY(waitSnack(QStringLiteral("Erreur : Daemon non connecté")));

        press(QStringLiteral("reconnectButton"));
        // Reconnecting takes a whole new connection to the peer, so the limit is longer than
        // elsewhere.
        QVERIFY(QTest::qWaitFor([&] { return daemon().isConnected(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("disconnectedBanner")); }));
    }

    void theComposerSendsStopsAndClears()
    {
        // Keeps the chat requests without answering them, which holds the screen in its working
        // state until the test presses stop.
        HeldRequests held;
        held.install(m_link->peer, QStringLiteral("agent.chat"));
        openScreen();
        // There is nothing to clear in an empty conversation.
        QVERIFY(!need(QStringLiteral("clearConversationButton"))->isEnabled());
        QQuickItem* input = need(QStringLiteral("composerFieldInput"));
        QCOMPARE(input->property("placeholderText").toString(),
                 QStringLiteral("Posez une question… (Entrée pour envoyer)"));
        // typeKeys sends to the focused item, so the field needs the focus before the first key.
        input->forceActiveFocus();
        // Return in an empty composer: nothing, and no line break.
        QTest::keyClick(&m_window->window(), Qt::Key_Return);
        QCOMPARE(input->property("text").toString(), QString());
        typeKeys("Devis");
        // Shift with Return breaks the line where Return alone sends: "Devis", this key and
        // "cuisine" give two lines in a single message.
        QTest::keyClick(&m_window->window(), Qt::Key_Return, Qt::ShiftModifier);
        typeKeys("cuisine");
        QCOMPARE(input->property("text").toString(), QStringLiteral("Devis\ncuisine"));
        QTest::keyClick(&m_window->window(), Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return !held.requests.isEmpty(); }));
        QCOMPARE(JsonUtil::textOr(held.requests.first()["params"], "message"),
                 QStringLiteral("Devis\ncuisine"));
        // The field is emptied when the message leaves, not when a reply arrives, for none has
        // come.
        QCOMPARE(input->property("text").toString(), QString());

        // While the agents work: stop instead of send, the rest disabled.
        need(QStringLiteral("stopButton"));
        // Stop takes the place of send, so both are never offered together.
        QVERIFY(!shown(QStringLiteral("sendButton")));
        for (const char* name :
             {"attachFileButton", "attachImageButton", "micButton", "composerFieldInput"})
            QVERIFY2(!need(QString::fromLatin1(name))->isEnabled(), name);
        QCOMPARE(text(QStringLiteral("thinkingText")), QStringLiteral("Agent réfléchit…"));
        // The peer still has not replied, so the return of the send button shows that stopping
        // takes effect on this side at once.
        press(QStringLiteral("stopButton"));
        need(QStringLiteral("sendButton"));
        QVERIFY(!shown(QStringLiteral("thinkingIndicator")));
        QVERIFY(QTest::qWaitFor([&] {
            // The interruption is added as a message, formatted like a reply, so it is searched
            // among the Markdown bubbles.
            return shownTexts(QStringLiteral("bubbleMarkdown"))
                .contains(QStringLiteral("⏹ Génération interrompue."));
        }));

        // "Effacer cette conversation", after its confirmation.
        QVERIFY(need(QStringLiteral("clearConversationButton"))->isEnabled());
        press(QStringLiteral("clearConversationButton"));
        QVERIFY(QTest::qWaitFor(
            [&] { return m_window->isOpen(QStringLiteral("clearHistoryDialog")); }));
        QCOMPARE(
            text(QStringLiteral("confirmText")),
            QStringLiteral(
                "L'historique affiché sera supprimé.\nLa session reste disponible côté daemon."));
        QCOMPARE(text(QStringLiteral("confirmDelete")), QStringLiteral("Effacer"));
        press(QStringLiteral("confirmDelete"));
        // Confirming empties the visible conversation; the question says that the session stays on
        // the daemon.
        QVERIFY(QTest::qWaitFor([&] { return chat().messages().empty(); }));
        need(QStringLiteral("agentsEmptyState"));
    }

    void picturesAndDictationFromTheComposer()
    {
        QTemporaryDir dir;
        const QString picture = fixture(dir, QStringLiteral("chantier.png"),
                                        QByteArray::fromBase64(pngBase64().toLatin1()));
        // The scripted dialog returns the same path twice, which gives two waiting pictures,
        // numbered 0 and 1.
        m_dialogs->openAnswer = {picture, picture};
        openScreen();
        press(QStringLiteral("attachImageButton"));
        need(QStringLiteral("pendingImage1"));
        // The numbers follow the positions: once picture 0 is removed, the other one becomes 0, so
        // pendingImage1 disappears and pendingImage0 remains.
        press(QStringLiteral("removeImage0"));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("pendingImage1")); }));
        need(QStringLiteral("pendingImage0"));
        // Send with the picture alone.
        press(QStringLiteral("sendButton"));
        const Json request = m_link->peer.waitForMethod(QStringLiteral("agent.chat"));
        // One of the two was removed, so exactly one picture may be sent, here without any text.
        QCOMPARE(request["params"]["images"].size(), 1u);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("pendingImages")); }));
        // The waiting picture leaves the composer and appears in the user's bubble.
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("userImages")) != nullptr; }));

        // This machine has no French recogniser.
        press(QStringLiteral("micButton"));
        QVERIFY(
            waitSnack(QStringLiteral("🎤 Reconnaissance vocale non disponible sur cet appareil.")));
        // The tooltip is back to "Parler", so the failed attempt has not left the button in a
        // listening state.
        QCOMPARE(need(QStringLiteral("micButton"))->property("toolTip").toString(),
                 QStringLiteral("Parler"));
    }

    void filesDroppedOnTheConversation()
    {
        // Must last for the whole test, because the dropped files are read through their
        // addresses.
        QTemporaryDir dir;
        const QString picture = fixture(dir, QStringLiteral("chantier.png"),
                                        QByteArray::fromBase64(pngBase64().toLatin1()));
        const QString notes = fixture(dir, QStringLiteral("notes.txt"), "Poser la faïence");
        openScreen();
        QQuickItem* conversation = need(QStringLiteral("agentsEmptyState"));

        // Over the conversation, the drop is shown...
        const QList<QUrl> urls{QUrl::fromLocalFile(picture), QUrl::fromLocalFile(notes)};
        // Enters without dropping, which leaves the drag over the window while the highlight is
        // checked.
        QVERIFY(dragOnto(conversation, urls, false));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("dropHighlight")) != nullptr; }));
        QDragLeaveEvent leave;
        // Ends the hovering drag, so that the drop below starts with a new one.
        QCoreApplication::sendEvent(&m_window->window(), &leave);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("dropHighlight")); }));
        // ... and, dropped, the picture waits for the message and the file
        // goes to the sandbox.
        QVERIFY(dragOnto(conversation, urls, true));
        need(QStringLiteral("pendingImage0"));
        // One drop is split by type: the picture stays in the composer, while the text file is
        // uploaded at once under its bare name, without its folder.
        QCOMPARE(JsonUtil::textOr(
                     m_link->peer.waitForMethod(QStringLiteral("sandbox.upload_file"))["params"],
                     "filename"),
                 QStringLiteral("notes.txt"));
        // The sentence naming the file is written into the composer and not sent, so the user can
        // still add to it.
        QVERIFY(QTest::qWaitFor([&] {
            return text(QStringLiteral("composerFieldInput")) ==
                   QStringLiteral("J'ai partagé le fichier **notes.txt** dans le sandbox.");
        }));
        QVERIFY(!shown(QStringLiteral("dropHighlight")));

        // On the composer too; an address from the web is refused.
        QVERIFY(dragOnto(need(QStringLiteral("composer")),
                         {QUrl(QStringLiteral("https://exemple.fr/plan.pdf"))}, true));
        // The drag itself is accepted and the web address is turned down at the drop, so the user
        // is told why instead of seeing nothing happen.
        QVERIFY(waitSnack(
            QStringLiteral("⚠️ Seuls les fichiers de cet ordinateur peuvent être joints.")));

        // Offline, like the attach buttons, the screen takes no drop.
        daemon().disconnect();
        QVERIFY(QTest::qWaitFor(
            [&] { return shown(QStringLiteral("disconnectedBanner")) != nullptr; }));
        // The enter event itself is refused when offline, so there is no highlight that could
        // promise a drop.
        QVERIFY(!dragOnto(need(QStringLiteral("composer")), urls, false));
        QVERIFY(!shown(QStringLiteral("dropHighlight")));
    }

    void bubblesForEachKindAndToolState()
    {
        // The events are pushed before the reply is returned, so they belong to the running
        // exchange. Seven events make five steps: the "error" and the "done" update the browser
        // and Word steps already there, and the escalation is a step of its own.
        m_link->peer.setHandler(
            QStringLiteral("agent.chat"), [&](const Json& r) -> std::optional<Json> {
                m_link->peer.pushEvent(
                    QStringLiteral("tool.use"),
                    Json{{"name", "fs_read_file"}, {"args", {{"path", "/sandbox/notes.md"}}}});
                m_link->peer.pushEvent(
                    QStringLiteral("tool.use"),
                    Json{{"name", "browser_screenshot"}, {"args", {{"url", "https://a.fr/x"}}}});
                // Carries no arguments, so the "a.fr" checked later must have been kept from the
                // first event of this step.
                m_link->peer.pushEvent(QStringLiteral("tool.use"),
                                       Json{{"name", "browser_screenshot"}, {"status", "error"}});
                m_link->peer.pushEvent(
                    QStringLiteral("tool.use"),
                    Json{{"name", "office_word_create"}, {"args", {{"filename", "Devis.DOCX"}}}});
                m_link->peer.pushEvent(QStringLiteral("tool.use"),
                                       Json{{"name", "office_word_create"},
                                            {"status", "done"},
                                            {"image_b64", toStd(pngBase64())}});
                m_link->peer.pushEvent(QStringLiteral("model.escalated"),
                                       Json{{"reason", "raisonnement long"}});
                // A name without a picture or label of its own, without arguments and without an
                // end: it gets the gear, keeps its raw name and is finished by the reply.
                m_link->peer.pushEvent(QStringLiteral("tool.use"), Json{{"name", "crm_lookup"}});
                return DaemonPeer::okReply(
                    r, Json{{"reply", "# Fichiers\n\nVoir `rapport.md`, `data.JSON` et [le "
                                      "site](https://exemple.fr).\n\n> Cité\n\n```\nmake "
                                      "devis\n```"}});
            });
        openScreen();
        // A list view creates only the items near its visible part. With the tall root all bubbles
        // exist, so the texts can be compared as complete lists.
        showAll();
        QQuickItem* input = need(QStringLiteral("composerFieldInput"));
        input->setProperty("text", QStringLiteral("**pas du Markdown**"));
        press(QStringLiteral("sendButton"));
        // Both conditions are needed: the reply has ended the exchange, and its file chips have
        // been created.
        QVERIFY(QTest::qWaitFor(
            [&] { return !chat().isThinking() && shown(QStringLiteral("sandboxFileChips")); }));

        // What the user typed is shown literally, asterisks included; only the agent's messages
        // are formatted.
        QCOMPARE(shownTexts(QStringLiteral("bubbleText")), QStringList{"**pas du Markdown**"});
        // One symbol for each of the five steps, in the order they began. The state words further
        // down are only four, because the escalation has none.
        QCOMPARE(shownTexts(QStringLiteral("toolEmoji")),
                 (QStringList{"📄", "🖼️", "📝", "⚡", "⚙️"}));
        QCOMPARE(shownTexts(QStringLiteral("toolLabel")),
                 (QStringList{"fs_read_file", "browser_screenshot", "office_word_create",
                              "Accélération Pro", "crm_lookup"}));
        // The reply ended every running step: the unknown tool is done too.
        QCOMPARE(shownTexts(QStringLiteral("toolStateWord")),
                 (QStringList{"Terminé", "Erreur", "Terminé", "Terminé"}));
        // Each detail is a shortened argument: the last part of a path, the host of an address, a
        // file name, or the reason of the escalation. crm_lookup came without arguments and has no
        // detail, which leaves four.
        QCOMPARE(shownTexts(QStringLiteral("toolDetail")),
                 (QStringList{"· notes.md", "· a.fr", "· Devis.DOCX", "· raisonnement long"}));
        // A chip is as wide as its content: with room to spare no detail is cut.
        for (QQuickItem* detail : shownItems(QStringLiteral("toolDetail")))
            QVERIFY2(!detail->property("truncated").toBool(),
                     qPrintable(detail->property("text").toString()));
        // Offered for the document that the Word step made, with its capital extension kept as it
        // was.
        QCOMPARE(shownTexts(QStringLiteral("openFileChip")), QStringList{"📝 Ouvrir  Devis.DOCX"});
        QCOMPARE(shownTexts(QStringLiteral("sandboxFileChip_rapport.md")),
                 QStringList{"rapport.md"});
        // The reply names this file with a capital extension too, and it still gets its chip.
        need(QStringLiteral("sandboxFileChip_data.JSON"));
        // The Markdown in its styles, the quote behind its bar, the code on
        // a rounded box that holds its line.
        need(QStringLiteral("quoteBar"));
        QQuickItem* codeBox = need(QStringLiteral("codeBox"));
        QCOMPARE(codeBox->property("radius").toReal(), 8.0);
        QVERIFY(codeBox->height() > 20 && codeBox->width() > 100);
        // The plain text has lost the Markdown signs and the link's address but keeps the line of
        // code, so it shows that each part was parsed and not just copied.
        QCOMPARE(
            shownTexts(QStringLiteral("bubbleMarkdown")).first(),
            QStringLiteral("Fichiers\nVoir rapport.md, data.JSON et le site.\n\nCité\n\n\nmake "
                           "devis\n"));
        const QTextDocument* shownDocument = need(QStringLiteral("bubbleMarkdown"))
                                                 ->property("textDocument")
                                                 .value<QQuickTextDocument*>()
                                                 ->textDocument();
        // The plain text cannot show styles, so the heading is checked in the document itself: its
        // level, then the pixel size of its first piece of text.
        QCOMPARE(shownDocument->begin().blockFormat().headingLevel(), 1);
        QCOMPARE(shownDocument->begin().begin().fragment().charFormat().font().pixelSize(), 20);
        QVERIFY(shown(QStringLiteral("toolErrorMark")));
        // The reply has ended every step, so nothing may still be turning.
        QVERIFY(!shown(QStringLiteral("toolSpinner")));

        // A detail longer than the bubble is cut there, the chip at the bubble's width.
        const QString longPath = QStringLiteral("/sandbox/") + QString(300, QLatin1Char('x'));
        // Pushed after the exchange has ended: a late event still adds its step to the
        // conversation.
        m_link->peer.pushEvent(
            QStringLiteral("tool.use"),
            Json{{"name", "fs_list_directory"}, {"args", {{"path", toStd(longPath)}}}});
        // Four details were there before, so the fifth is the new one.
        QVERIFY(QTest::qWaitFor(
            [&] { return shownItems(QStringLiteral("toolDetail")).size() == 5; }));
        QQuickItem* cut = shownItems(QStringLiteral("toolDetail")).last();
        QVERIFY(QTest::qWaitFor([&] { return cut->property("truncated").toBool(); }));
        // The chip is two levels above its detail in the item tree. The name check below fails if
        // that structure changes, before the widths are compared on a wrong item.
        QQuickItem* chip = cut->parentItem()->parentItem();
        QCOMPARE(chip->objectName(), QStringLiteral("toolChip"));
        QCOMPARE(chip->width(), chip->parentItem()->width());

        // A step still running shows its spinner and "En cours…".
        m_link->peer.pushEvent(QStringLiteral("tool.use"), Json{{"name", "calendar_list_events"}});
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("toolSpinner")) != nullptr; }));
        // On a string list, endsWith compares the last element, which belongs to the newest step.
        QVERIFY(shownTexts(QStringLiteral("toolStateWord")).endsWith(QStringLiteral("En cours…")));

        // The open-file chip has the daemon open it; the file chips lead to the files.
        press(QStringLiteral("openFileChip"));
        // The request gives the file's name alone; there is no path in it.
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("sandbox.open_file"))["params"],
                      (Json{{"name", "Devis.DOCX"}}));
        // Starts from a reset router, so that the location afterwards comes from the chip.
        Router::instance().reset();
        press(QStringLiteral("sandboxFileChip_rapport.md"));
        QCOMPARE(Router::instance().location(), QStringLiteral("/sandbox"));

        // Links open outside only for http, https and mailto.
        QQuickItem* markdown = need(QStringLiteral("bubbleMarkdown"));
        QMetaObject::invokeMethod(markdown, "linkActivated",
                                  Q_ARG(QString, QStringLiteral("https://exemple.fr")));
        QMetaObject::invokeMethod(markdown, "linkActivated",
                                  Q_ARG(QString, QStringLiteral("file:///etc/passwd")));
        QMetaObject::invokeMethod(markdown, "linkActivated", Q_ARG(QString, QString()));
        // Only the https address should get as far as the launcher; the round trip then gives the
        // other two time to appear before the list is compared.
        QVERIFY(QTest::qWaitFor([&] { return !m_launcher->state->asked.isEmpty(); }));
        m_link->roundTrip();
        // Compared as a whole list: exactly one entry shows that neither the file address nor the
        // empty one was launched.
        QCOMPARE(m_launcher->state->asked, QStringList{"external https://exemple.fr"});

        // A tool's picture opens whole; a tap closes it.
        m_window->click(need(QStringLiteral("toolThumbnail")));
        QVERIFY(QTest::qWaitFor([&] { return m_window->isOpen(QStringLiteral("imageViewer")); }));
        QCOMPARE(text(QStringLiteral("imageViewerCaption")),
                 QStringLiteral("Vue navigateur, appuyez pour fermer"));
        // A real click on the picture, since closing depends on the press landing there.
        m_window->click(need(QStringLiteral("imageViewerPicture")));
        QVERIFY(QTest::qWaitFor([&] { return !m_window->isOpen(QStringLiteral("imageViewer")); }));

        // An error of the exchange is a bubble of its own.
        m_link->peer.replyError(QStringLiteral("agent.chat"), QStringLiteral("429 quota"));
        input->setProperty("text", QStringLiteral("Encore"));
        press(QStringLiteral("sendButton"));
        // The daemon's raw error is replaced by a sentence for the user. It is shown as plain text
        // under the same item name as the user's own messages, so the list is searched and not
        // compared whole.
        QVERIFY(QTest::qWaitFor([&] {
            return shownTexts(QStringLiteral("bubbleText"))
                .contains(QStringLiteral(
                    "⏳ Quota Gemini atteint. Attendez quelques instants avant de réessayer."));
        }));
    }

    // A long conversation scrolled through: every bubble, made ahead of the
    // view or reused for another message, shows its own message (nothing of
    // the text styled before), as wide as its text; a change of theme
    // reaches the replies already styled.
    void aLongConversationScrolledThrough()
    {
        openScreen();
        std::vector<ChatMessage> messages;
        // One message in three is a tool step: 150 messages give 100 replies and 50 steps. Mixing
        // the two kinds makes the list reuse items among different contents. The number in a reply
        // equals its index, so each text can be checked against its position.
        for (int i = 0; i < 150; ++i)
            messages.push_back(i % 3 == 1 ? ChatMessage::toolUse(QStringLiteral("fs_read_file"),
                                                                 QStringLiteral("done"), {})
                                          : ChatMessage::agent(
                                                QStringLiteral("Réponse **%1**").arg(i)));
        // Fills the model directly, without an exchange with the daemon.
        chat().messageModel()->reset(messages);
        QQuickItem* list = need(QStringLiteral("messageList"));
        // A reply's bubble, by the index it shows: its text, "" for no reply.
        const auto mismatches = [&] {
            // Collects every deviation instead of stopping at the first, so a failure lists all
            // the wrong bubbles with their index.
            QStringList wrong;
            for (QQuickItem* edit : shownItems(QStringLiteral("bubbleMarkdown"))) {
                static const QRegularExpression bubbleName(QStringLiteral("^bubble\\d+$"));
                // Climbs to the enclosing bubble, which carries the index. The loop has no other
                // end, so a reply's text must always lie inside an item named "bubble" and a
                // number.
                QQuickItem* bubble = edit->parentItem();
                while (!bubbleName.match(bubble->objectName()).hasMatch())
                    bubble = bubble->parentItem();
                const int index = bubble->property("index").toInt();
                const QString shownText = edit->property("textDocument")
                                              .value<QQuickTextDocument*>()
                                              ->textDocument()
                                              ->toPlainText();
                // The asterisks are gone once styled: message 8 must read "Réponse 8". A text left
                // over from an earlier use of the bubble shows another number.
                if (shownText != QStringLiteral("Réponse %1").arg(index))
                    wrong << QStringLiteral("%1: %2").arg(index).arg(shownText);
                QQuickItem* view = edit->parentItem();
                // The bubble must have taken the width of its present text. Half a pixel is
                // allowed for rounding.
                if (qAbs(view->implicitWidth() - edit->implicitWidth()) > 0.5)
                    wrong << QStringLiteral("%1 is %2 wide, its text %3")
                                 .arg(index)
                                 .arg(view->implicitWidth())
                                 .arg(edit->implicitWidth());
            }
            return wrong;
        };
        // The greatest scroll position. With a content height of 6000, an origin of 0, a bottom
        // margin of 16 and a list 700 high it is 5316. It is computed anew at each call, because a
        // list view estimates its height and origin from the items made so far.
        const auto end = [&] {
            return list->property("contentHeight").toReal() + list->property("originY").toReal() +
                   list->property("bottomMargin").toReal() - list->height();
        };
        // Down, then back up, a screen at a time.
        QList<qreal> stops;
        for (qreal y = list->property("originY").toReal(); y < end(); y += 500)
            stops << y;
        // The steps of 500 rarely meet the end exactly, so it is added as a stop of its own.
        stops << end();
        // Appends the stops in reverse for the way back: 0, 500, 900 becomes 0, 500, 900, 900,
        // 500, 0. The start index is taken before anything is appended, so the loop covers only
        // the way down.
        for (qsizetype i = stops.size() - 1; i >= 0; --i)
            stops << stops[i];
        for (const qreal y : std::as_const(stops)) {
            // The estimated end may have moved up since the stops were collected, so each one is
            // limited to the present end.
            list->setProperty("contentY", std::min(y, end()));
            // The result is left unused on purpose of the next line: if time runs out, the
            // comparison there fails and prints the bubbles that are wrong.
            QTest::qWaitFor([&] { return mismatches().isEmpty(); }, 2000);
            QCOMPARE(mismatches(), QStringList());
        }

        // The colour is read from the first piece of text in the document, where a reply styled
        // before the theme change would still hold the old one.
        const auto bodyColour = [&] {
            return need(QStringLiteral("bubbleMarkdown"))
                ->property("textDocument")
                .value<QQuickTextDocument*>()
                ->textDocument()
                ->begin()
                .begin()
                .fragment()
                .charFormat()
                .foreground()
                .color();
        };
        ThemeProvider& theme = HolderRegistry::instance().theme();
        const ThemeProvider::Mode mode = theme.mode();
        // The mode is kept to be restored at the end; whether the theme is dark decides which
        // colours are expected.
        const bool dark = theme.isDark();
        // Lightness runs from 0 to 255, so 128 divides dark text from light text without naming
        // exact colours.
        QCOMPARE(bodyColour().lightness() > 128, dark); // light text on a dark theme
        theme.setMode(dark ? ThemeProvider::Light : ThemeProvider::Dark);
        // The messages do not change in between, so a new colour can only come from restyling the
        // replies already shown.
        QVERIFY(QTest::qWaitFor([&] { return (bodyColour().lightness() > 128) != dark; }, 5000));
        // Restores the mode found at the start, and the wait after it checks the change in the
        // other direction.
        theme.setMode(mode);
        QVERIFY(QTest::qWaitFor([&] { return (bodyColour().lightness() > 128) == dark; }, 5000));
    }

    void theProgressOfACollection()
    {
        // Without a reply the agent keeps thinking for the whole test, so the indicator stays in
        // place while events are pushed.
        m_link->peer.replyNever(QStringLiteral("agent.chat"));
        openScreen();
        chat().sendMessage(QStringLiteral("Analyse mes factures"));
        QCOMPARE(text(QStringLiteral("thinkingText")), QStringLiteral("Agent réfléchit…"));
        // No bar before the first count: until then there is nothing to measure.
        QVERIFY(!shown(QStringLiteral("thinkingProgress")));
        m_link->peer.pushEvent(
            QStringLiteral("tool.use"),
            Json{{"name", "report_progress"},
                 {"args", {{"found", 3}, {"total", 10}, {"label", "factures"}}}});
        QVERIFY(
            QTest::qWaitFor([&] { return shown(QStringLiteral("thinkingProgress")) != nullptr; }));
        QCOMPARE(text(QStringLiteral("thinkingText")),
                 QStringLiteral("Collecte en cours… 3/10 factures"));
        // 3 found out of 10 gives 0.3. QCOMPARE allows a tiny relative difference between doubles,
        // so the division need not match to the last bit.
        QCOMPARE(need(QStringLiteral("thinkingProgress"))->property("value").toDouble(), 0.3);
        QVERIFY(!need(QStringLiteral("thinkingProgress"))->property("indeterminate").toBool());
        // A detail without a value: the bar runs without end.
        m_link->peer.pushEvent(
            QStringLiteral("tool.use"),
            Json{{"name", "report_progress"}, {"args", {{"found", "trois"}, {"total", "dix"}}}});
        // The counts are words this time: they are shown as they came, but no share can be
        // computed from them. The label is missing too, so the general word "éléments" takes its
        // place.
        QVERIFY(QTest::qWaitFor([&] {
            return text(QStringLiteral("thinkingText")) ==
                   QStringLiteral("Collecte en cours… trois/dix éléments");
        }));
        QVERIFY(need(QStringLiteral("thinkingProgress"))->property("indeterminate").toBool());
    }

    void theGreetingAndItsSuggestions()
    {
        openScreen();
        QCOMPARE(text(QStringLiteral("suggestion1")), QStringLiteral("💶 Impayés"));
        // The chips wrap in rows, each centred under the greeting.
        QQuickItem* flow = need(QStringLiteral("suggestionChips"));
        // Chips at the same height form a row, and each row keeps its outermost edges.
        QMap<int, std::pair<qreal, qreal>> rows; // y: leftmost, rightmost
        for (int i = 0; i < 6; ++i) {
            const QQuickItem* chip = need(QStringLiteral("suggestion%1").arg(i));
            // Rounded, so that fractions of a pixel do not split one row in two.
            const int y = qRound(chip->y());
            const qreal left = chip->x();
            const qreal right = chip->x() + chip->width();
            auto it = rows.find(y);
            // The first chip of a row sets both edges; each later one can only widen them. Chips
            // from 40 to 140 and from 150 to 260 give the row 40 to 260.
            if (it == rows.end())
                rows.insert(y, {left, right});
            else
                *it = {std::min(it->first, left), std::max(it->second, right)};
        }
        // A single row would not show that the chips wrap, so the test asks for at least two.
        QVERIFY2(rows.size() >= 2, "the six chips fit on one row: widen them or narrow the test");
        // Centred means equal gaps on both sides: a row from 40 to 260 in a width of 300 leaves 40
        // on each. One pixel of difference is allowed for rounding.
        for (const auto& [left, right] : std::as_const(rows))
            QVERIFY2(qAbs(left - (flow->width() - right)) <= 1,
                     qPrintable(QStringLiteral("row from %1 to %2 in %3")
                                    .arg(left)
                                    .arg(right)
                                    .arg(flow->width())));
        // Without auto-send: only in the composer.
        press(QStringLiteral("suggestion0"));
        QVERIFY(QTest::qWaitFor([&] {
            return text(QStringLiteral("composerFieldInput")) ==
                   QStringLiteral("Fais-moi un devis pour ");
        }));
        // The suggestion is an unfinished sentence that ends with a space, so the cursor must be
        // in the field for the user to go on typing.
        QVERIFY(need(QStringLiteral("composerFieldInput"))->hasActiveFocus());
        m_link->roundTrip();
        // Nothing was sent, so the request awaited below can only come from the second suggestion.
        QCOMPARE(sentAt(QStringLiteral("agent.chat")), 0);
        // With auto-send: at once.
        press(QStringLiteral("suggestion1"));
        QCOMPARE(JsonUtil::textOr(
                     m_link->peer.waitForMethod(QStringLiteral("agent.chat"))["params"], "message"),
                 QStringLiteral("Quelles factures sont en retard de paiement ?"));
    }

    void theScreenAsksForTheBriefingWhenItOpens()
    {
        // init stored today's date to keep the briefing away. It is removed before the screen
        // opens, because that is when the screen asks.
        Preferences::instance().remove(QStringLiteral("briefing_last_date"));
        openScreen();
        // The whole parameter object is compared, so the briefing request may carry nothing but
        // its prompt.
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("agent.chat"))["params"],
                      (Json{{"message", toStd(ChatProvider::kBriefingPrompt)}}));
    }
};

QUORVAL_TEST_MAIN(TestAgentsScreen)
#include "test_agents_screen.moc"
