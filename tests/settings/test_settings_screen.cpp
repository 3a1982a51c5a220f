/*
 * Loads the real SettingsScreen in an offscreen window and checks what it shows, sends and stores
 * while the daemon is played by a test peer. A test usually scripts replies, opens the page,
 * triggers controls by object name, then waits for a snack bar text, a popup or a frame on the
 * peer. The page and the tests share the holders of HolderRegistry, so the page's effects can be
 * read from there directly. File dialogs, the default endpoint and the deletion address are
 * process-wide settings, set for a test and put back in cleanup.
 */
#include "core/platform/account_deletion.h"
#include "core/platform/preferences.h"
#include "core/providers/procedures_provider.h"
#include "core/providers/profile_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/theme_provider.h"
#include "core/providers/ui_prefs_provider.h"
#include "core/services/logo_service.h"
#include "loopback_https_server.h"
#include "look/qml_window.h"
#include "sandbox/scripted_dialogs.h"
#include "settings_records.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/screens/settings/settings_screen_state.h"
#include "support/readiness_waits.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// Pulls the statically linked QML module into the executable. Without it the import in the
// document below would not resolve. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QByteArray kScreen = "import Quorval\nSettingsScreen {}";

// Makes a real, decodable picture of the given size. One uniform colour compresses well, so even
// the 3000 by 1500 picture remains a small file.
QByteArray pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(0x1B, 0x3F, 0x72));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns the full path, ready to serve as a dialog answer. An existing file of that name is
// truncated first, and the file is closed when the function returns, so the code under test reads
// complete contents.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

} // namespace

// The settings page offscreen, on the registry's holders, the test peer
// (with the development daemon's settings records) and, for the account
// deletion, a loopback HTTPS server of the test's own.
class TestSettingsScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Built on the peer inside m_link, so the link has to exist first; init and cleanup keep to
    // that order.
    std::unique_ptr<SettingsRecords> m_records;
    std::unique_ptr<QmlWindow> m_window;
    // Not owned: FileDialogs holds the object. The pointer is valid from init until cleanup
    // replaces the instance.
    ScriptedDialogs* m_dialogs = nullptr;
    // One folder for the whole run, since Qt Test uses a single object for all test functions.
    // Files written by one test are still there for the next, so tests use distinct names.
    QTemporaryDir m_dir;

    // The helpers below dereference the result at once, so the name must exist in the loaded page.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    bool shown(const QString& name) const { return find(name)->isVisible(); }
    // Calls clicked on the item directly, without a mouse event. A disabled or covered control
    // would react as well, which is why tests check isEnabled and visibility separately.
    void click(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    // For names that occur more than once, such as addAccountButton in both connector cards: the
    // search starts at the given parent. A QVERIFY that fails in a helper leaves only the helper,
    // so the calling test carries on, already marked as failed.
    void clickIn(const QString& parent, const QString& name)
    {
        QQuickItem* item = QmlFind::item(find(parent), name);
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }
    // A missing item gives an empty text, so a comparison with an expected sentence fails with a
    // readable message and does not crash.
    QString textIn(const QString& parent, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(parent), name);
        return item ? item->property("text").toString() : QString();
    }
    QString snack() const { return m_window->snackText(); }
    bool isOpen(const QString& popup) const { return m_window->isOpen(popup); }
    SettingsProvider& settings() { return HolderRegistry::instance().settings(); }
    Preferences& prefs() { return Preferences::instance(); }

    // Ends once the first load is over, so a test may script failures afterwards without
    // disturbing it. Replies that the first load itself should meet must be set before the call.
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 1200);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY(!settings().isLoading());
    }
    void openSheet()
    {
        click("profileCardArea");
        QTRY_VERIFY(isOpen("profileSheet"));
    }
    // Replaces the whole text through the property. No key events are sent, so this exercises what
    // is bound to the text and not the keyboard handling.
    void type(const QString& field, const QString& value) { find(field)->setProperty("text", value); }
    // Needs a connected daemon: offline, the entry only shows a message and the dialog stays
    // closed.
    void openDeletion()
    {
        click("deleteAccountEntry");
        QTRY_VERIFY(isOpen("deleteAccountDialog"));
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so each starts with a new link and fresh
    // records.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_records = std::make_unique<SettingsRecords>(m_link->peer);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The plain pointer has to be taken before the ownership moves to FileDialogs on the next
        // line.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }
    void cleanup()
    {
        // The window goes first, so that no page is left using the dialogs, the endpoints or the
        // holders while they are taken away.
        m_window.reset();
        FileDialogs::setInstance(nullptr);
        // These values are static and would outlive the test, sending the next one to a server
        // that no longer exists.
        SettingsScreenState::setDefaultEndpoint(std::nullopt);
        AccountDeletion::setEndpoint({});
        m_link.reset();
        m_records.reset();
    }

    // While the configuration loads the body is only the progress
    // indicator and the refresh is disabled; the page returns once
    // "config.get" has answered.
    void theFirstConfigurationRequestHoldsThePage()
    {
        // The hold is installed before the window is made; otherwise the first request would be
        // answered at once and the loading state could not be observed.
        HeldRequests held;
        held.install(m_link->peer, QStringLiteral("config.get"));
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 1200);
        QVERIFY(m_window->ok());
        QTRY_COMPARE(held.requests.size(), 1);
        QVERIFY(shown("settingsLoading"));
        QVERIFY(!shown("settingsPage"));
        QVERIFY(!find("refreshButton")->isEnabled());
        // An empty object is a sufficient answer: the page waits for the reply, not for particular
        // members in it.
        m_link->peer.answer(held.requests.first(), DaemonPeer::okReply(held.requests.first(), Json::object()));
        QTRY_VERIFY(shown("settingsPage"));
        QVERIFY(find("refreshButton")->isEnabled());
    }

    void theAccountCardOfSomeoneWhoIsNoAdministrator()
    {
        openScreen();
        QVERIFY(!shown("adminEntry"));
        QVERIFY(shown("signOutEntry"));
        // The question mark stands in for the initials when there is no address to take them from.
        QCOMPARE(text("accountInitials"), QStringLiteral("?")); // the account has no e-mail
        click("signOutEntry");
        QTRY_VERIFY(IdentityService::instance()->currentUid().isEmpty());
    }

    // The button replaces a saved local address with the default endpoint,
    // then says whether the link came up.
    void theReconnectionSaysHowItWent()
    {
        openScreen();
        // Points the button at the test peer's real port, so a reconnection can succeed.
        SettingsScreenState::setDefaultEndpoint(
            SettingsScreenState::Endpoint{QStringLiteral("127.0.0.1"), m_link->peer.port(), false});
        // A saved address that must not survive: if the button used it or left it in place, the
        // comparisons of host and port below would fail.
        prefs().setString(QStringLiteral("daemon_host"), QStringLiteral("localhost"));
        prefs().setInt(QStringLiteral("daemon_port"), 1);
        QCOMPARE(text("reconnectButton"), QStringLiteral("Reconnecter"));
        click("reconnectButton");
        // Checked right after the click, without running the event loop, because the connection
        // could otherwise be up already and the transitional label gone.
        QCOMPARE(text("reconnectButton"), QStringLiteral("Connexion…"));
        QVERIFY(!find("reconnectButton")->isEnabled());
        QTRY_COMPARE(snack(), QStringLiteral("✅ Connecté au serveur QUORVAL"));
        QCOMPARE(prefs().getString(QStringLiteral("daemon_host")), std::optional<QString>("127.0.0.1"));
        QCOMPARE(prefs().getInt(QStringLiteral("daemon_port")), std::optional<int>(m_link->peer.port()));
        QVERIFY(find("reconnectButton")->isEnabled());

        // A default endpoint where nothing listens (and no local daemon to start).
        QTcpServer probe;
        // Port 0 lets the system choose a free port. Closing the probe afterwards leaves a port
        // number on which nothing listens, so the connection is refused.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 closed = probe.serverPort();
        probe.close();
        // Both folders point to the temporary directory, where there is no daemon to launch.
        // Without this, one installed on the machine could be started and the attempt might
        // succeed.
        HolderRegistry::instance().daemon().setLaunchFolders(m_dir.path(), m_dir.path());
        SettingsScreenState::setDefaultEndpoint(SettingsScreenState::Endpoint{QStringLiteral("127.0.0.1"), closed, false});
        click("reconnectButton");
        // The failure is reported only after the attempts have run out, which can exceed the
        // default wait of these macros, hence the longer limit.
        QTRY_COMPARE_WITH_TIMEOUT(snack(), QStringLiteral("❌ Connexion au serveur impossible. Réessaie dans un instant."),
                                  20000);
        QCOMPARE(text("daemonStatus"), QStringLiteral("Déconnecté du serveur"));
        // The label depends on the link: "Reconnecter" while it is up, "Se connecter" once it is
        // down.
        QCOMPARE(text("reconnectButton"), QStringLiteral("Se connecter"));
    }

    void theDisplaySwitches()
    {
        ThemeProvider& theme = HolderRegistry::instance().theme();
        // Starts from the mode that follows the system, so the test also covers leaving it: one
        // click on the unchecked switch must end in Dark.
        theme.setMode(ThemeProvider::System);
        openScreen();
        QVERIFY(!find("themeSwitch")->property("checked").toBool());
        QCOMPARE(find("themeEntry")->property("subtitle").toString(), QStringLiteral("Interface claire activée"));
        click("themeSwitch");
        QTRY_COMPARE(theme.mode(), ThemeProvider::Dark);
        QCOMPARE(find("themeEntry")->property("subtitle").toString(), QStringLiteral("Interface sombre activée"));

        UiPrefsProvider& ui = HolderRegistry::instance().uiPrefs();
        // The panel side is a preference whose starting value is not assumed. The checks are
        // relative to it, and the expected subtitle is chosen from the resulting side.
        const bool before = ui.sessionPanelRight();
        click("panelSwitch");
        QTRY_COMPARE(ui.sessionPanelRight(), !before);
        QCOMPARE(find("panelEntry")->property("subtitle").toString(),
                 ui.sessionPanelRight() ? QStringLiteral("Le panneau s'affiche à droite du chat")
                                        : QStringLiteral("Le panneau s'affiche à gauche du chat"));
    }

    void theEntriesLeadToTheirScreens()
    {
        // Installed before the page so that the guide link is recorded in its state and does not
        // open a browser.
        InstalledLauncher launcher;
        openScreen();
        const QList<std::pair<QString, QString>> entries{
            {"schedulerEntry", "/scheduler"},         {"crmEntry", "/crm"},
            {"catalogueEntry", "/catalogue"},         {"legalEntry", "/legal"},
            {"newProcedureButton", "/procedures"},    {"manageProceduresButton", "/procedures"}};
        for (const auto& [entry, location] : entries) {
            // Each entry starts from a history holding only the settings page. That makes the pop
            // below meaningful: it can return there only if the entry pushed its location and did
            // not replace the current one.
            Router::instance().reset();
            Router::instance().go(QStringLiteral("/settings"));
            click(entry);
            QCOMPARE(Router::instance().location(), location);
            Router::instance().pop(); // pushed: back returns here
            QCOMPARE(Router::instance().location(), QStringLiteral("/settings"));
        }
        click("guideEntry");
        QCOMPARE(launcher.state->asked, QStringList{"external " + SettingsScreenState::guideUrl().toString()});
        QVERIFY(SettingsScreenState::guideUrl().toString().endsWith(QStringLiteral("/guide.html")));
        // The router is shared by the whole process, so the history is emptied before the next
        // test.
        Router::instance().reset();
    }

    void theProceduresCard()
    {
        HeldRequests held;
        // Holding the list keeps the card in its loading state long enough to check it. While
        // loading, neither the badge nor the example may appear, since the number of procedures is
        // not known yet.
        held.install(m_link->peer, QStringLiteral("memory.list"));
        ProceduresProvider& procedures = HolderRegistry::instance().procedures();
        openScreen();
        QTRY_VERIFY(procedures.isLoading());
        QCOMPARE(text("proceduresLine"), QStringLiteral("Chargement…"));
        QVERIFY(!shown("proceduresBadge"));
        QVERIFY(!shown("procedureExample"));

        const Json request = held.requests.first();
        m_link->peer.answer(request, DaemonPeer::okReply(request, quotedJson(
            "{'procedures':[{'id':'p1','name':'Relance','category':'Commercial','preview':'J+8'},"
            "{'id':'p2','name':'Devis','category':'Commercial','preview':'HT + TVA'}]}")));
        QTRY_VERIFY(!procedures.isLoading());
        // The line counts categories and the badge counts procedures: two entries that share
        // "Commercial" give 1 and 2. The example stays hidden because there are real procedures.
        QCOMPARE(text("proceduresLine"), QStringLiteral("1 catégorie"));
        QCOMPARE(text("proceduresBadge"), QStringLiteral("2"));
        QVERIFY(!shown("procedureExample"));
        QCOMPARE(text("manageProceduresButton"), QStringLiteral("Gérer →"));
    }

    void theGoogleCardAddsSwitchesAndRemovesAccounts()
    {
        openScreen();
        QCOMPARE(textIn("googleCard", "connectorStatus"), QStringLiteral("Non connecté : activez les services souhaités"));
        // The accounts caption belongs to a list that is still empty, so it exists but is not
        // visible.
        QVERIFY(!QmlFind::item(find("googleCard"), "accountsCaption")->isVisible());

        clickIn("googleCard", "addAccountButton");
        // The account is created by the settings records behind the peer, which supply the address
        // compared next.
        QTRY_COMPARE(snack(), QStringLiteral("✅ Compte Google connecté ! Gmail, Agenda, Drive, Docs et Sheets actifs."));
        QCOMPARE(textIn("googleCard", "connectorStatus"), QStringLiteral("compte1@google.example"));
        QVERIFY(QmlFind::item(find("googleCard"), "serviceSwitch_gmail")->property("checked").toBool());
        // A service the accounts do not open, switched on, asks for one more account.
        m_link->peer.replyOk("google.status", quotedJson("{'authorized':true,'authorized_services':['gmail']}"));
        // Narrows the services to gmail through a full reload. The drive switch must then show as
        // off, the precondition for the click that follows.
        TaskWait::result(settings().refresh());
        QVERIFY(!QmlFind::item(find("googleCard"), "serviceSwitch_drive")->property("checked").toBool());
        clickIn("googleCard", "serviceSwitch_drive");
        QTRY_COMPARE(settings().googleAccounts().size(), 2);
        // With several accounts the line shows one address and the number of the others: two
        // accounts give "(+1)".
        QTRY_COMPARE(textIn("googleCard", "connectorStatus"), QStringLiteral("compte2@google.example (+1)"));

        // Switched off, it explains and changes nothing.
        clickIn("googleCard", "serviceSwitch_gmail");
        QTRY_COMPARE(snack(), QStringLiteral("Pour désactiver un service, supprimez le compte correspondant."));
        // The switch must still be checked after the explanation, because it shows the
        // authorization and has no state of its own to flip.
        QVERIFY(QmlFind::item(find("googleCard"), "serviceSwitch_gmail")->property("checked").toBool());

        // The removal waits for its confirmation.
        clickIn("account_0", "removeAccountButton");
        QTRY_VERIFY(isOpen("removeAccountDialog"));
        // The row at index 0 is compte1, although the card's status line now names compte2. The
        // dialog must name the account of the row that was clicked.
        QCOMPARE(m_window->shownText("confirmText"),
                 QStringLiteral("Le compte compte1@google.example sera déconnecté d'QUORVAL."));
        click("confirmCancel");
        QTRY_VERIFY(!isOpen("removeAccountDialog"));
        // Cancelling must not have sent anything. Only the second pass, which confirms, may
        // produce the request with the id google-1.
        QCOMPARE(m_link->peer.countOf("google.account_remove"), 0);
        clickIn("account_0", "removeAccountButton");
        QTRY_VERIFY(isOpen("removeAccountDialog"));
        click("confirmDelete");
        QTRY_COMPARE(settings().googleAccounts().size(), 1);
        QVERIFY(m_link->peer.frameOf("google.account_remove")->at("params") == quotedJson("{'id':'google-1'}"));
    }

    void connectionFailuresAreTold()
    {
        openScreen();
        // Scripted after the page has opened, so the failure concerns the add alone. The daemon's
        // text must appear twice: briefly in the snack bar and lastingly in the card.
        m_link->peer.replyError("microsoft.account_add", QStringLiteral("Consentement refusé"));
        clickIn("microsoftCard", "addAccountButton");
        QTRY_COMPARE(snack(), QStringLiteral("❌ Consentement refusé"));
        QCOMPARE(textIn("microsoftCard", "connectorErrorText"), QStringLiteral("Consentement refusé"));

        // A local tool group the daemon refuses to switch stays as it was.
        m_link->peer.replyError("tools.prefs.set", QStringLiteral("Refusé"));
        // The item is kept in a variable so that the same switch can be examined before and after
        // the refused click.
        QQuickItem* excel = QmlFind::item(find("microsoftCard"), "serviceSwitch_office_excel");
        QVERIFY(excel->property("checked").toBool());
        QVERIFY(QMetaObject::invokeMethod(excel, "clicked"));
        QTRY_COMPARE(snack(), QStringLiteral("❌ Impossible de modifier la préférence."));
        QVERIFY(excel->property("checked").toBool());
        // Checked in the holder as well as on the switch, so the two cannot disagree after a
        // refusal.
        QVERIFY(settings().isGroupEnabled("office_excel"));
    }

    // A refused save keeps the sheet open with what was typed; saving
    // again once the daemon accepts closes it.
    void theProfileSheetKeepsWhatWasTypedWhenTheSaveFails()
    {
        openScreen();
        QCOMPARE(text("profileTitle"), QStringLiteral("Configurer votre profil"));
        openSheet();
        QCOMPARE(text("sheetCount"), QStringLiteral("0 / 12"));
        // The surrounding spaces are part of the test: the value is sent below as "Julien".
        type("user_nameField", QStringLiteral("  Julien "));
        type("company_nameField", QStringLiteral("Arnaud Rénovation"));
        type("locationField", QStringLiteral("   "));
        type("tva_intracomField", QStringLiteral("FR44812345678"));
        // Four fields were typed but two count: the name and the company. The location holds only
        // spaces, and the VAT number does not raise the count either.
        QCOMPARE(text("sheetCount"), QStringLiteral("2 / 12"));
        // The franchise switch hides the VAT number field without clearing it, so the value is
        // still there when the profile is saved.
        QVERIFY(QMetaObject::invokeMethod(find("franchiseSwitch"), "toggle"));
        QVERIFY(!shown("tva_intracomField"));

        m_link->peer.replyError("profile.set", QStringLiteral("Base indisponible"));
        click("saveProfileButton");
        QTRY_VERIFY(shown("saveError"));
        QCOMPARE(text("saveError"), QStringLiteral("❌ Erreur de sauvegarde"));
        QVERIFY(isOpen("profileSheet"));
        QCOMPARE(text("company_nameField"), QStringLiteral("Arnaud Rénovation"));
        // The holder must not take over values the daemon refused; the page would otherwise
        // present them as saved.
        QVERIFY(HolderRegistry::instance().profile().profile().isEmpty());

        m_link->peer.replyOk("profile.set");
        // The refused save has already left a profile.set frame, so the search must start after it
        // to find the accepted one.
        const int from = m_link->peer.frames().size();
        click("saveProfileButton");
        QTRY_VERIFY(!isOpen("profileSheet"));
        QCOMPARE(snack(), QStringLiteral("✅ Profil sauvegardé"));
        const Json params = m_link->peer.waitForMethod("profile.set", from).at("params");
        QVERIFY(params.at("user_name") == Json("Julien"));
        // A field of spaces only is sent as an empty text and is not left out of the request.
        QVERIFY(params.at("location") == Json(""));
        QVERIFY(params.at("tva_franchise") == Json(true));
        QVERIFY(params.at("tva_intracom") == Json("FR44812345678")); // sent while hidden
        QCOMPARE(text("profileTitle"), QStringLiteral("Arnaud Rénovation"));
        QCOMPARE(text("profileCount"), QStringLiteral("2/12 champs"));
    }

    void theAccentColour()
    {
        openScreen();
        openSheet();
        // Typed in lower case and without the number sign, the value must still be recognised as
        // the Marine chip and give a preview.
        type("hexField", QStringLiteral("1b3f72"));
        QVERIFY(find("colorChip_Marine")->property("selected").toBool());
        QVERIFY(shown("accentPreview"));
        QVERIFY(QMetaObject::invokeMethod(find("colorChip_Défaut"), "choose"));
        QVERIFY(!shown("accentPreview"));
        QCOMPARE(text("hexField"), QStringLiteral("1b3f72")); // "Défaut" leaves the entry as it is
        QVERIFY(QMetaObject::invokeMethod(find("colorChip_Vert"), "choose"));
        // Choosing a real colour chip empties the typed entry, unlike "Défaut" above, so the two
        // ways of choosing cannot contradict each other.
        QCOMPARE(text("hexField"), QString());
        m_link->peer.replyOk("profile.set");
        const int from = m_link->peer.frames().size();
        click("saveProfileButton");
        // The chip's colour goes out with its number sign, and the value typed earlier must no
        // longer play a part.
        QVERIFY(m_link->peer.waitForMethod("profile.set", from).at("params").at("couleur_accent") == Json("#166534"));
    }

    // A picked file is decoded before it is accepted; a huge picture is
    // stored scaled down; the preview follows what is stored here, and a
    // daemon that refuses the copy is reported.
    void theLogo()
    {
        openScreen();
        openSheet();
        QCOMPARE(text("logoTitle"), QStringLiteral("Aucun logo"));

        // The name ends in .png but the content is plain text, so a check of the extension alone
        // would let it through.
        m_dialogs->openAnswer = {writeFile(m_dir, QStringLiteral("logo.png"), "ceci n'est pas une image")};
        click("pickLogoButton");
        QTRY_COMPARE(snack(), QStringLiteral("❌ Ce fichier n'est pas une image lisible (PNG, JPEG, GIF ou BMP)."));
        QCOMPARE(m_dialogs->calls.back().extensions, (QStringList{"bmp", "gif", "jpeg", "jpg", "png"}));
        QVERIFY(!LogoService::getLogo());
        // A rejected file must leave no trace: nothing is stored here and no request is sent.
        QCOMPARE(m_link->peer.countOf("profile.set_logo"), 0);

        m_link->peer.replyError("profile.set_logo", QStringLiteral("Disque plein"));
        // Twice as wide as high. The longer side is brought down to 1024, and 1500 × 1024 / 3000
        // gives 512, so the proportions are kept.
        m_dialogs->openAnswer = {writeFile(m_dir, QStringLiteral("grand.png"), pngOf(3000, 1500))};
        click("pickLogoButton");
        // The refusal concerns only the daemon's copy. The logo remains stored on this machine,
        // and the checks below read it from there.
        QTRY_COMPARE(snack(), QStringLiteral("⚠️ Logo gardé sur ce poste, mais non envoyé au serveur : Disque plein"));
        const std::optional<QByteArray> stored = LogoService::getLogo();
        QVERIFY(stored);
        QBuffer buffer;
        buffer.setData(*stored);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(QImageReader(&buffer).size(), QSize(1024, 512));
        QCOMPARE(text("logoTitle"), QStringLiteral("Logo chargé ✅"));
        QVERIFY(find("logoPreview")->property("source").toString().startsWith("data:image/png;base64,"));
        // The upload must carry the scaled bytes that were stored and not those of the picked
        // file.
        QVERIFY(m_link->peer.frameOf("profile.set_logo")->at("params").at("data_b64") ==
                Json(stored->toBase64().toStdString()));

        m_link->peer.replyOk("profile.del_logo");
        click("clearLogoButton");
        QTRY_COMPARE(text("logoTitle"), QStringLiteral("Aucun logo"));
        QVERIFY(!LogoService::getLogo());
        // The title may change before the request has reached the peer, so the count is awaited
        // too.
        QTRY_COMPARE(m_link->peer.countOf("profile.del_logo"), 1);
    }

    void theArchiveIsSavedWhereTheUserChooses()
    {
        openScreen();
        const QByteArray archive("PK\x03\x04 archive", 14);
        m_link->peer.replyOk("privacy.export",
                             Json{{"filename", "../../export 2026.zip"}, {"content_b64", archive.toBase64().toStdString()}});
        const QString path = m_dir.filePath(QStringLiteral("mes-donnees.zip"));
        // The target already holds a longer text. If the export wrote over it without truncating,
        // the old tail would remain and the comparison of the contents would fail.
        writeFile(m_dir, QStringLiteral("mes-donnees.zip"), "ancien contenu plus long que l'archive");
        m_dialogs->saveAnswer = path;
        click("exportEntry");
        QTRY_COMPARE(snack(), QStringLiteral("✅ Données exportées : ") + path);
        QCOMPARE(m_dialogs->calls.back().title, QStringLiteral("Enregistrer l'export de mes données"));
        // The daemon's name contains parent folders. Only its last part may reach the dialog, so
        // the suggestion cannot lead out of the folder shown.
        QCOMPARE(m_dialogs->calls.back().suggestedName, QStringLiteral("export 2026.zip"));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), archive);

        // Without a name the dialog proposes the default one; cancelled, nothing is said.
        m_link->peer.replyOk("privacy.export", Json{{"content_b64", archive.toBase64().toStdString()}});
        // An empty answer plays a user who cancels the dialog.
        m_dialogs->saveAnswer.reset();
        const QString before = snack();
        click("exportEntry");
        QTRY_COMPARE(m_dialogs->calls.back().suggestedName, QStringLiteral("export_pelumar.zip"));
        // The entry is enabled again when the export has ended. Only then does an unchanged snack
        // bar text show that cancelling stays silent.
        QTRY_VERIFY(find("exportEntry")->isEnabled());
        QCOMPARE(snack(), before);
    }

    // An empty message marks the row where only the beginning of the report is compared, because
    // the rest is the text of a type error.
    void exportRefusals_data()
    {
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("message");
        // When the daemon explains the refusal, its sentence is shown as it is; the next row has
        // no such text and gets the page's own wording.
        QTest::newRow("too large, with its message")
            << QByteArray("{'too_large':true,'message':'Archive de 2 Go : envoyée par e-mail.'}")
            << "Archive de 2 Go : envoyée par e-mail.";
        QTest::newRow("no content") << QByteArray("{'filename':'x.zip'}")
                                    << "⚠️ Export trop volumineux. Contactez le support.";
        QTest::newRow("not base64") << QByteArray("{'content_b64':'@@@'}")
                                    << "❌ Export impossible : Exception: archive illisible (base64 invalide)";
        QTest::newRow("content of the wrong type") << QByteArray("{'content_b64':12}") << "";
    }
    void exportRefusals()
    {
        QFETCH(QByteArray, result);
        QFETCH(QString, message);
        openScreen();
        m_link->peer.replyOk("privacy.export", quotedJson(result.constData()));
        click("exportEntry");
        if (message.isEmpty())
            QTRY_VERIFY(snack().startsWith(QStringLiteral("❌ Export impossible : ")));
        else
            QTRY_COMPARE(snack(), message);
        // The content is checked before the user is asked for a place, so no refusal may have
        // opened the save dialog.
        QVERIFY(m_dialogs->calls.empty());
        QTRY_VERIFY(find("exportEntry")->isEnabled());
    }

    void offlineActionsSaySo()
    {
        openScreen();
        // Disconnected after the page has loaded, so the actions meet a link that was lost and not
        // one that never came up.
        HolderRegistry::instance().daemon().disconnect();
        click("exportEntry");
        QTRY_COMPARE(snack(), QStringLiteral("❌ Serveur non connecté. Réessayez dans un instant."));
        click("deleteAccountEntry");
        QTRY_COMPARE(snack(),
                     QStringLiteral("❌ Serveur non connecté. Connexion requise pour supprimer les données du serveur."));
        // Deleting needs the daemon for its first step, so the confirmation must not even be
        // offered.
        QVERIFY(!isOpen("deleteAccountDialog"));
    }

    // The word must be typed; the daemon's data goes first, then the
    // account through the function, then the sign-out; the token never
    // reaches the log.
    void theAccountDeletion()
    {
        LoopbackHttpsServer function;
        QVERIFY2(function.ok(), qPrintable(function.error()));
        // The loopback server presents a certificate of its own; unless it is trusted, the HTTPS
        // request fails before it reaches the function.
        function.trustCertificate();
        AccountDeletion::setEndpoint(function.url());
        // Started before the page opens, so the search for the token covers the whole run.
        LogCapture log;
        openScreen();
        openDeletion();
        // The word is compared with its case and in full: lower case or an added full stop keeps
        // the button disabled. Spaces around it are ignored, as the next entry shows.
        for (const char* refused : {"supprimer", "SUPPRIMER."}) {
            type("confirmationField", QString::fromLatin1(refused));
            QVERIFY(!find("deleteAccountConfirm")->isEnabled());
        }
        type("confirmationField", QStringLiteral("  SUPPRIMER "));
        QVERIFY(find("deleteAccountConfirm")->isEnabled());
        click("deleteAccountConfirm");
        // The sign-out is the last step, so an empty user id means that the two deletions before
        // it are over and can be counted.
        QTRY_VERIFY_WITH_TIMEOUT(IdentityService::instance()->currentUid().isEmpty(), 10000);
        QCOMPARE(m_link->peer.countOf("privacy.delete_data"), 1);
        QCOMPARE(function.requests().size(), 1);
        const QByteArray bearer = function.requests().first().headers.value("authorization");
        QVERIFY(bearer.startsWith("Bearer token-1"));
        // "Bearer " has 7 characters, so mid(7) leaves the token itself, which is what the log
        // must not contain.
        QVERIFY(!log.contains(QString::fromLatin1(bearer.mid(7))));
    }

    // Leaving the page while the deletion runs does not leave a deleted
    // account signed in.
    void aDeletionFinishedAfterThePageClosedStillSignsOut()
    {
        LoopbackHttpsServer function;
        QVERIFY(function.ok());
        function.trustCertificate();
        AccountDeletion::setEndpoint(function.url());
        // Holding the first step stops the deletion at a known point, with the function not yet
        // called, so that the page can be closed in the middle.
        HeldRequests held;
        held.install(m_link->peer, QStringLiteral("privacy.delete_data"));
        openScreen();
        openDeletion();
        type("confirmationField", QStringLiteral("SUPPRIMER"));
        click("deleteAccountConfirm");
        QTRY_COMPARE(held.requests.size(), 1);
        // Destroys the page while its request is still open. The remaining steps must therefore
        // not depend on the page being alive.
        m_window.reset(); // another tab
        m_link->peer.answer(held.requests.first(), DaemonPeer::okReply(held.requests.first(), Json::object()));
        QTRY_VERIFY_WITH_TIMEOUT(IdentityService::instance()->currentUid().isEmpty(), 10000);
        QCOMPARE(function.requests().size(), 1);
    }

    // Status 0 is not an HTTP status here: it marks the row where the function accepts the request
    // and stays silent. Its description is only the beginning of the message.
    void deletionFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description");
        QTest::newRow("refused with an error member") << 403 << QByteArray("{\"error\":\"Jeton invalide\"}")
                                                      << "Exception: Jeton invalide";
        // Without an error member the report is made from the status number, so 500 gives "Erreur
        // 500".
        QTest::newRow("status 500 without error") << 500 << QByteArray("{}") << "Exception: Erreur 500";
        QTest::newRow("never answers") << 0 << QByteArray() << "TimeoutException: ";
    }
    void deletionFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        LoopbackHttpsServer function;
        QVERIFY(function.ok());
        function.trustCertificate();
        if (status == 0)
            function.staySilent();
        else
            function.respond(status, body);
        AccountDeletion::setEndpoint(function.url());
        openScreen();
        openDeletion();
        type("confirmationField", QStringLiteral("SUPPRIMER"));
        // Held in an optional so that only the silent row shortens the waits, and only once the
        // page is open; the first load keeps its normal limits.
        std::optional<ShortReadinessWaits> shortWaits; // the function's time-outs alone
        if (status == 0)
            shortWaits.emplace();
        click("deleteAccountConfirm");
        QTRY_VERIFY_WITH_TIMEOUT(snack().startsWith(QStringLiteral("❌ Suppression incomplète : ") + description), 15000);
        QVERIFY(snack().endsWith(QStringLiteral(". Réessayez ou contactez le support.")));
        // After a failed deletion the user must remain signed in and the entry must be usable
        // again, otherwise the retry that the message suggests would be impossible.
        QVERIFY(!IdentityService::instance()->currentUid().isEmpty());
        QTRY_VERIFY(find("deleteAccountEntry")->isEnabled());
    }

    // No token: the function is not called, and the message ends on the
    // session's full stop followed by ". Réessayez".
    void aDeletionWithoutTokenStopsBeforeTheFunction()
    {
        // The certificate is not trusted in this test, because no request is expected to arrive;
        // the server is there to prove it by its empty list.
        LoopbackHttpsServer function;
        QVERIFY(function.ok());
        AccountDeletion::setEndpoint(function.url());
        // Set before the page opens, so that no token can be obtained when the deletion asks for
        // one.
        m_link->identity.refreshFails = true;
        openScreen();
        openDeletion();
        type("confirmationField", QStringLiteral("SUPPRIMER"));
        click("deleteAccountConfirm");
        QTRY_COMPARE(snack(), QStringLiteral("❌ Suppression incomplète : Exception: Session expirée.. Réessayez ou "
                                             "contactez le support."));
        QCOMPARE(function.requests().size(), 0);
    }
};

QUORVAL_TEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
