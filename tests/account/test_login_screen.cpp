/*
 * Loads the real LoginScreen.qml into an active window and drives it by object name, with an
 * IdentityClient and a DocumentStore that talk to the emulators. The services and the auth holder
 * are built once and shared by the whole run, while init gives every test function and data row a
 * fresh view, so no typed text or mode carries over. Most results are read back as QML properties;
 * a field's message counts only while it is visible. The tests run in declaration order, and the
 * failed sign-in uses the account that the sign-up test leaves behind.
 */
#include "core/platform/document_store.h"
#include "core/platform/identity_client.h"
#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"
#include "core/timing.h"
#include "support/fixtures/emulators.h"
#include "support/test_main.h"
#include "ui/screens/start/login_form.h"
#include "ui/router.h"

#include <QQuickItem>
#include <QQuickView>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// Refers to the QML module's plugin so that a statically linked build keeps it and can resolve the
// Quorval types when the screen is loaded.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// TextInput.Normal and TextInput.Password.
constexpr int kEchoNormal = 0;
// The value 1 between the two is TextInput.NoEcho, so these are not consecutive.
constexpr int kEchoPassword = 2;

class TestLoginScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<IdentityClient> m_identity;
    // Declared after m_identity, whose pointer it is given: members are destroyed in reverse
    // order, so the store goes before the client it refers to.
    std::unique_ptr<DocumentStore> m_store;
    std::unique_ptr<QQuickView> m_view;

    // Searches the whole object tree below the root, but not the root itself, since findChild
    // looks at descendants.
    QQuickItem* item(const char* name) const
    {
        auto* found = m_view->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        // A missing name ends the process at once: the callers dereference the result, and QVERIFY
        // cannot be used in a function that returns a value.
        if (!found)
            qFatal("no item %s", name);
        return found;
    }
    // Sets the whole text in one step without key events, so key handling is not exercised here;
    // press does that.
    void type(const char* field, const QString& text) { item(field)->setProperty("text", text); }
    // Emits the signal directly, whatever the item's position, focus or enabled state. Tests that
    // depend on where the pointer lands or on focus use mouseClick.
    void click(const char* name) { QMetaObject::invokeMethod(item(name), "clicked"); }
    QString shown(const char* name) const
    {
        QQuickItem* i = item(name);
        // isVisible also takes the parents into account, so a text inside a hidden box reads as
        // empty, just like a visible text with nothing in it.
        return i->isVisible() ? i->property("text").toString() : QString();
    }
    // The message a field shows under itself.
    QString fieldError(const char* field) const
    {
        // "emailField" becomes "emailFieldHelp". The temporary byte array lives until the whole
        // expression has ended, so the pointer stays valid during the call.
        return shown((QByteArray(field) + "Help").constData());
    }
    QQuickItem* focused() const { return m_view->activeFocusItem(); }
    void press(Qt::Key key) { QTest::keyClick(m_view.get(), key); }
    void mouseClick(const char* name)
    {
        QQuickItem* i = item(name);
        // The centre is taken in the item's own coordinates and mapped to the scene: a 24 by 24
        // item at (100, 40) is clicked at (112, 52).
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint());
    }

private Q_SLOTS:
    void initTestCase()
    {
        Timing::setScale(0.1);
        QVERIFY(Emulators::resetAuth());
        m_identity = std::make_unique<IdentityClient>(Emulators::identityEndpoints(), QString());
        m_store = std::make_unique<DocumentStore>(Emulators::documentEndpoint(), m_identity.get());
        IdentityService::setInstance(m_identity.get());
        DocumentStore::setInstance(m_store.get());
        // AuthProvider is built without arguments, so both service instances are installed before
        // it.
        HolderRegistry::instance().setAuth(std::make_unique<AuthProvider>());
        // The tests read auth.user() directly, so the holder must have settled before the first
        // one starts.
        QTRY_VERIFY_WITH_TIMEOUT(!HolderRegistry::instance().auth().isLoading(), 10000);
    }

    void init()
    {
        // The new view exists before the assignment destroys the one of the previous test.
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before setSource, which resolves the imports while it loads.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setSource(QUrl(QStringLiteral("qrc:/Quorval/screens/start/LoginScreen.qml")));
        // Stops here when the QML has errors; otherwise item() would work on a null root object.
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->resize(600, 900);
        m_view->show();
        // Key presses and activeFocusItem depend on the window being active, so no test starts
        // before that.
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));
    }

    void cleanupTestCase()
    {
        // The view goes before the holders, so that no QML binding outlives what it reads.
        m_view.reset();
        HolderRegistry::instance().tearDown();
    }

    void fieldChecks_data()
    {
        QTest::addColumn<bool>("signUp");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("emailError");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        QTest::newRow("spaces only") << false << "   " << "x" << "" << "Email requis" << "" << "";
        QTest::newRow("no @") << false << "a.b.fr" << "x" << "" << "Email invalide" << "" << "";
        // The rule is loose: surrounding spaces are dropped and an @ anywhere is enough, so "@x"
        // with nothing before it passes.
        QTest::newRow("@ anywhere, spaces around") << false << "  @x  " << "x" << "" << "" << "" << "";
        QTest::newRow("no password") << false << "a@b" << "" << "" << "" << "Mot de passe requis" << "";
        // The minimum length belongs to sign-up: the sign-in rows above pass with the single
        // character "x".
        QTest::newRow("sign-up, 5 characters") << true << "a@b" << "12345" << "12345" << ""
                                               << "Minimum 6 caractères" << "";
        QTest::newRow("sign-up, 6 characters") << true << "a@b" << "123456" << "123456" << "" << "" << "";
        QTest::newRow("no confirmation") << true << "a@b" << "123456" << "" << "" << "" << "Confirmation requise";
        QTest::newRow("other confirmation") << true << "a@b" << "123456" << "123457" << "" << ""
                                            << "Les mots de passe ne correspondent pas";
    }

    void fieldChecks()
    {
        QFETCH(bool, signUp);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, emailError);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmationError);
        QCOMPARE(LoginForm::checkEmail(email), emailError);
        QCOMPARE(LoginForm::checkPassword(password, signUp), passwordError);
        // A sign-in form has no confirmation, so the column is ignored in those rows.
        if (signUp)
            QCOMPARE(LoginForm::checkConfirmation(confirmation, password), confirmationError);
    }

    void messagesShowOnSubmitAndGoWithTheModeSwitch()
    {
        click("submitButton");
        QCOMPARE(fieldError("emailField"), QStringLiteral("Email requis"));
        QCOMPARE(fieldError("passwordField"), QStringLiteral("Mot de passe requis"));
        QVERIFY(item("emailField")->property("hasError").toBool());
        click("modeButton");
        QCOMPARE(shown("subtitle"), QStringLiteral("Créer votre compte"));
        QCOMPARE(fieldError("emailField"), QString());
        QCOMPARE(fieldError("passwordField"), QString());
    }

    void signUpNeedsTheTermsThenCreatesTheAccount()
    {
        AuthProvider& auth = HolderRegistry::instance().auth();
        click("modeButton");
        // The surrounding spaces must not reach the account: the address compared at the end has
        // none.
        type("emailField", QStringLiteral(" screen@quorval.test "));
        type("passwordField", QStringLiteral("secret1"));
        type("confirmationField", QStringLiteral("secret1"));
        click("submitButton");
        QCOMPARE(shown("termsError"), QStringLiteral("Vous devez accepter les conditions pour créer un compte."));
        QVERIFY(!auth.user());

        item("termsBox")->setProperty("checked", true);
        // Setting the property does not stand for a user's click, so the signal is emitted by hand
        // to make the screen react.
        QMetaObject::invokeMethod(item("termsBox"), "toggled");
        QCOMPARE(shown("termsError"), QString());
        click("submitButton");
        QTRY_VERIFY_WITH_TIMEOUT(auth.user() && !auth.isLoading(), 10000);
        QCOMPARE(auth.user()->email, QStringLiteral("screen@quorval.test"));
        // The auth holder is shared, so the next test must find nobody signed in; the account
        // itself stays in the emulator.
        awaitSignOut();
    }

    void aFailedSignInShowsTheHolderText()
    {
        // This address was registered by the sign-up test above, so the password is what fails
        // here.
        type("emailField", QStringLiteral("screen@quorval.test"));
        type("passwordField", QStringLiteral("wrong"));
        // Enter in the password field submits in sign-in mode.
        QMetaObject::invokeMethod(item("passwordField"), "accepted");
        QTRY_COMPARE_WITH_TIMEOUT(shown("errorText"), QStringLiteral("Mot de passe incorrect."), 10000);
        QVERIFY(item("errorBox")->isVisible());
    }

    void keyboardWalksTheFieldsAndEnterSubmitsOnlyFromTheLastOne()
    {
        // Sign-in: the cursor starts in the e-mail field; Tab skips the eye.
        QCOMPARE(focused(), item("emailFieldInput"));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), item("passwordFieldInput"));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), item("submitButton"));

        // Sign-up: Enter in the password field moves on without submitting.
        click("modeButton");
        // Focus is asked of the field, and the next check shows that the keys reach its inner
        // input.
        item("emailField")->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(focused(), item("passwordFieldInput"));
        press(Qt::Key_Return);
        QCOMPARE(focused(), item("confirmationFieldInput"));
        // All the fields are empty, so a submit would have shown "Email requis": the empty message
        // proves that Return only moved the focus.
        QCOMPARE(fieldError("emailField"), QString());
        press(Qt::Key_Tab);
        QCOMPARE(focused(), item("termsBox"));
        press(Qt::Key_Space);
        QVERIFY(item("termsBox")->property("checked").toBool());
        press(Qt::Key_Tab);
        QCOMPARE(focused(), item("termsText"));
        press(Qt::Key_Tab);
        QCOMPARE(focused(), item("submitButton"));

        // Enter in the confirmation submits.
        item("confirmationField")->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(fieldError("emailField"), QStringLiteral("Email requis"));
    }

    void theEyeShowsBothPasswordsAndKeepsTheCursor()
    {
        click("modeButton");
        // Focus is placed first, so that the check after the click can tell whether the eye button
        // took it.
        item("passwordField")->forceActiveFocus();
        // A real mouse press is needed: emitting the signal could not move the focus.
        mouseClick("eyeButton");
        QCOMPARE(item("passwordFieldInput")->property("echoMode").toInt(), kEchoNormal);
        QCOMPARE(item("confirmationFieldInput")->property("echoMode").toInt(), kEchoNormal);
        // The icon stands for what the next click does, so it is the crossed-out one while the
        // passwords are readable.
        QCOMPARE(item("eyeButton")->property("iconName").toString(), QStringLiteral("visibility_off"));
        QCOMPARE(focused(), item("passwordFieldInput"));

        mouseClick("eyeButton");
        QCOMPARE(item("confirmationFieldInput")->property("echoMode").toInt(), kEchoPassword);
        QCOMPARE(item("eyeButton")->property("iconName").toString(), QStringLiteral("visibility"));
        // Switching mode keeps the flag.
        mouseClick("eyeButton");
        click("modeButton");
        QCOMPARE(item("passwordFieldInput")->property("echoMode").toInt(), kEchoNormal);
    }

    void theSentenceTicksTheBoxAndTheBoxUnticks()
    {
        click("modeButton");
        QQuickItem* text = item("termsText");
        // Clicks 8 pixels from the left edge, on the start of the sentence and away from its link;
        // the location check below confirms that the link was not followed.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          text->mapToScene(QPointF(8, text->height() / 2)).toPoint());
        QVERIFY(item("termsBox")->property("checked").toBool());
        QVERIFY(Router::instance().location() != QStringLiteral("/legal"));
        mouseClick("termsBox");
        QVERIFY(!item("termsBox")->property("checked").toBool());
        // Leaving the mode unticks a ticked box.
        mouseClick("termsBox");
        click("modeButton");
        // The second switch returns to sign-up, where the box is seen again.
        click("modeButton");
        QVERIFY(!item("termsBox")->property("checked").toBool());
    }

    void theTermsLinkOpensTheLegalNotice()
    {
        // Clears the location first, so that one left by an earlier test cannot satisfy the check.
        Router::instance().reset();
        click("modeButton");
        QMetaObject::invokeMethod(item("termsText"), "linkActivated", Q_ARG(QString, QStringLiteral("legal")));
        QCOMPARE(Router::instance().location(), QStringLiteral("/legal"));
    }

private:
    // Kept out of the slots section, because QtTest runs every private slot as a test.
    void awaitSignOut()
    {
        AuthProvider& auth = HolderRegistry::instance().auth();
        auth.signOut();
        QTRY_VERIFY_WITH_TIMEOUT(!auth.user(), 10000);
    }
};

QUORVAL_TEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
