/*
 * Drives the administration screen in an offscreen window, with working clients talking to local
 * emulators. The clients and the auth holder are installed once as process-wide instances; each
 * test then signs in, opens a fresh window and clicks through it. The tests share accounts and
 * documents and depend on their order: the second creates the administrator that the third signs
 * in with, and the third wipes the documents, so it has to stay last.
 */
#include "core/platform/document_store.h"
#include "core/platform/identity_client.h"
#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"
#include "core/timing.h"
#include "look/qml_window.h"
#include "support/fixtures/emulators.h"
#include "support/task_wait.h"
#include "support/test_main.h"

#include <QTimeZone>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module has to be imported this way, or "import Quorval" below finds
// nothing.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QString kPassword = QStringLiteral("pass word");
const QString kUsers = QStringLiteral("users");
const QByteArray kScreen = "import Quorval\nAdminScreen {}";

// Uses a store of its own with no identity client, so documents can be written before anyone has
// signed in.
void writeUserDocument(const QString& uid, const QVariantMap& fields)
{
    DocumentStore writer(Emulators::documentEndpoint(), nullptr);
    TaskWait::result(writer.setMerge(kUsers, uid, fields));
}

// Reads through a separate store, so the checks see what the database holds and not what the
// screen believes.
DocumentSnapshot userDocument(const QString& uid)
{
    DocumentStore reader(Emulators::documentEndpoint(), nullptr);
    return TaskWait::result(reader.get(kUsers, uid));
}

} // namespace

// The administration screen offscreen, on the real identity client and
// document store against the emulators.
class TestAdminScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<IdentityClient> m_identity;
    // Holds a plain pointer to m_identity; being declared after it, it is destroyed first.
    std::unique_ptr<DocumentStore> m_store;
    // Declared last, so the window goes before the services its screen uses.
    std::unique_ptr<QmlWindow> m_window;

    AuthProvider& auth() { return HolderRegistry::instance().auth(); }
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // Item names repeat from card to card, so the search starts inside one card. A missing item
    // ends the run with both names instead of handing a null to the caller.
    QQuickItem* in(const QString& card, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(card), name);
        if (!item)
            qFatal("no item %s in %s", qPrintable(name), qPrintable(card));
        return item;
    }
    // Invokes "clicked" by name, without a mouse event, so neither position nor visibility
    // matters. A failed QVERIFY leaves this helper only; the calling test goes on.
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    // Unlike find(), this accepts a missing card, and a card that exists but is hidden counts as
    // absent.
    bool hasCard(const QString& uid) const
    {
        QQuickItem* card = m_window->find(QStringLiteral("userCard_") + uid);
        return card && card->isVisible();
    }
    // The end of the sign-in task is not enough: the holder must also have its user and have
    // stopped loading, or isAdmin() could be read too early.
    void signIn(const QString& email)
    {
        TaskWait::result(auth().signIn(email, kPassword));
        QTRY_VERIFY_WITH_TIMEOUT(!auth().isLoading() && auth().user(), 10000);
    }
    // Returns once the loading indicator is hidden, which lets the tests check cards straight away
    // without waits of their own.
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 700, 900);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY_WITH_TIMEOUT(!find("adminLoading")->isVisible(), 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The emulators may still hold accounts and documents from an earlier run.
        QVERIFY(Emulators::resetAuth());
        QVERIFY(Emulators::resetDocuments());
        // The order matters: the store takes the identity client, and AuthProvider takes no
        // argument, so both instances are set before it is built.
        m_identity = std::make_unique<IdentityClient>(Emulators::identityEndpoints(), QString());
        m_store = std::make_unique<DocumentStore>(Emulators::documentEndpoint(), m_identity.get());
        IdentityService::setInstance(m_identity.get());
        DocumentStore::setInstance(m_store.get());
        HolderRegistry::instance().setAuth(std::make_unique<AuthProvider>());
        QTRY_VERIFY_WITH_TIMEOUT(!auth().isLoading(), 10000);

        // Noon UTC is still 5 March in zones from UTC-12 to just under UTC+12, which keeps the
        // expected "5/3/2025" stable across machines.
        const QDateTime march5 = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
        writeUserDocument(QStringLiteral("u-old"),
                          {{QStringLiteral("email"), QStringLiteral("artisan@exemple.fr")},
                           {QStringLiteral("created_at"), march5}});
        writeUserDocument(QStringLiteral("u-gone"),
                          {{QStringLiteral("email"), QStringLiteral("parti@exemple.fr")},
                           {QStringLiteral("status"), QStringLiteral("deleted")},
                           {QStringLiteral("created_at"), march5.addDays(10)}});
        // Has no e-mail, so its card must fall back to the uid.
        writeUserDocument(QStringLiteral("u-nomail"), {{QStringLiteral("created_at"), march5.addDays(20)}});
    }
    void cleanup() { m_window.reset(); }
    void cleanupTestCase()
    {
        // Taken down from the outside in: the window, then the holders, then the static pointers,
        // which must be cleared before the members they point to are destroyed.
        m_window.reset();
        HolderRegistry::instance().tearDown();
        DocumentStore::setInstance(nullptr);
        IdentityService::setInstance(nullptr);
    }

    void someoneWhoIsNoAdministratorSeesNoUser()
    {
        QVERIFY(!Emulators::createAccount(QStringLiteral("simple@exemple.fr"), kPassword).isEmpty());
        signIn(QStringLiteral("simple@exemple.fr"));
        QVERIFY(!auth().isAdmin());
        openScreen();
        // Three user documents exist, so the empty list comes from the account's lack of rights,
        // not from an empty database.
        QVERIFY(find("noUsers")->isVisible());
        QCOMPARE(find("noUsers")->property("text").toString(), QStringLiteral("Aucun utilisateur"));
        TaskWait::result(auth().signOut());
    }

    void anAdministratorListsAndMarksUsers()
    {
        const QString uid = Emulators::createAccount(QStringLiteral("admin@exemple.fr"), kPassword);
        // Set before signing in, because an identity token carries the claims it was issued with.
        QVERIFY(Emulators::setCustomClaims(uid, R"({"admin":true})"));
        signIn(QStringLiteral("admin@exemple.fr"));
        QTRY_VERIFY(auth().isAdmin());
        openScreen();

        QVERIFY(hasCard(QStringLiteral("u-old")));
        QVERIFY(hasCard(QStringLiteral("u-nomail")));
        QVERIFY(!hasCard(QStringLiteral("u-gone")));
        // Day and month are written without leading zeros.
        QCOMPARE(in("userCard_u-old", "userCreated")->property("text").toString(), QStringLiteral("Créé : 5/3/2025"));
        QCOMPARE(in("userCard_u-nomail", "userLabel")->property("text").toString(), QStringLiteral("u-nomail"));

        // The deleted accounts, shown on demand: dimmed, struck through, marked.
        QQuickItem* eye = find("showDeletedButton");
        QCOMPARE(eye->property("toolTip").toString(), QStringLiteral("Afficher les comptes supprimés"));
        click(eye);
        QTRY_VERIFY(hasCard(QStringLiteral("u-gone")));
        QCOMPARE(eye->property("toolTip").toString(), QStringLiteral("Masquer les comptes supprimés"));
        QCOMPARE(find("userCard_u-gone")->opacity(), 0.45);
        QVERIFY(in("userCard_u-gone", "userLabel")->property("font").value<QFont>().strikeOut());
        QVERIFY(in("userCard_u-gone", "deletedChip")->isVisible());
        // An account already marked offers no second deletion.
        QVERIFY(!in("userCard_u-gone", "deleteUserButton")->isVisible());
        click(eye);
        QTRY_VERIFY(!hasCard(QStringLiteral("u-gone")));

        // "Annuler" sends nothing.
        click(in("userCard_u-old", "deleteUserButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("adminDeleteDialog")));
        QCOMPARE(m_window->shownText(QStringLiteral("confirmText")),
                 QStringLiteral("Le compte « artisan@exemple.fr » sera désactivé.\n"
                                "L'utilisateur sera déconnecté à sa prochaine tentative de connexion."));
        click(find("confirmCancel"));
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("adminDeleteDialog")));
        // Read from the database: an absent status shows that cancelling wrote nothing.
        QVERIFY(!userDocument(QStringLiteral("u-old")).fields.contains(QStringLiteral("status")));

        // Confirmed: marked, reloaded, then said.
        click(in("userCard_u-old", "deleteUserButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("adminDeleteDialog")));
        click(find("confirmDelete"));
        // The message comes after the reload, so once it shows, the card is already gone and the
        // next line needs no wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->snackText(), QStringLiteral("🗑️ Compte artisan@exemple.fr supprimé."), 15000);
        QVERIFY(!hasCard(QStringLiteral("u-old")));
        // The document survives the deletion; just its status changes.
        QCOMPARE(userDocument(QStringLiteral("u-old")).fields.value(QStringLiteral("status")).toString(),
                 QStringLiteral("deleted"));
    }

    // A write the database refuses (the document is gone since the list was
    // read) is told, and the list stays as it was.
    void aRefusedDeletionIsTold()
    {
        // Relies on the account and the claim created by the test before.
        signIn(QStringLiteral("admin@exemple.fr"));
        QTRY_VERIFY(auth().isAdmin());
        openScreen();
        QVERIFY(hasCard(QStringLiteral("u-nomail")));
        QVERIFY(Emulators::resetDocuments());
        click(in("userCard_u-nomail", "deleteUserButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("adminDeleteDialog")));
        click(find("confirmDelete"));
        // Compares the opening alone, since what follows is the detail of the failure.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->snackText().startsWith(QStringLiteral("❌ Suppression impossible : ")), 15000);
        QVERIFY(hasCard(QStringLiteral("u-nomail")));
    }
};

QUORVAL_TEST_MAIN(TestAdminScreen)
#include "test_admin_screen.moc"
