#include "app_session.h"
#include "french_keymap.h"
#include "support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QTest>
#include <QUuid>

// The application's first run on the local stack, under Xvfb, driven by
// real X11 input: the loading screen, the onboarding, the login screen, the
// sign-up, the shell and its files tab, then a quote of two lines written in
// the document editor and found in the document list, then a conversation on
// the agent tab. A picture of each step goes to build/screenshots/; any Qt
// warning or QML diagnostic in the application's output fails it.
class TestEndToEnd : public QObject {
    Q_OBJECT

    // How long a step may take to reach its state: a sign-up goes through
    // both emulators, which a busy machine answers slowly.
    static constexpr int kStepMs = 60000;

    static QString shot(const char* name)
    {
        return QStringLiteral(QUORVAL_SCREENSHOT_DIR "/e2e-") + QLatin1String(name) + QStringLiteral(".png");
    }

    static AppSession::Options options()
    {
        AppSession::Options o;
        o.appBinary = QStringLiteral(QUORVAL_E2E_APP);
        o.devDaemonBinary = QStringLiteral(QUORVAL_DEV_DAEMON);
        return o;
    }

    // "shown" once the loading screen's content is fully in (and a frame of
    // it is out), "left" when the screen gave way first, empty when neither
    // happened in time.
    static QByteArray waitForLoadingToSettle(AppSession& session)
    {
        QDeadlineTimer deadline(kStepMs);
        while (!deadline.hasExpired()) {
            if (session.ask("prop loadingContent opacity") == "prop 1")
                return session.waitForFrame() ? "shown" : "";
            if (session.ask("location") != "location /loading")
                return "left";
            session.waitForFrame(int(deadline.remainingTime()));
        }
        return {};
    }

private Q_SLOTS:
    void firstRunGoesFromOnboardingThroughSignUpToTheShell()
    {
        LocalEmulators emulators;
        QVERIFY2(emulators.start(), qPrintable(emulators.error()));
        AppSession session(options());
        QVERIFY2(session.startStack(), qPrintable(session.error()));
        QVERIFY2(session.startApp(), qPrintable(session.error()));

        // The loading screen: the first frame shows it, and its content
        // fades in while the account state settles. A busy machine may
        // settle it before the fade ends: the run waits for either state,
        // and pictures the loading screen while it is there.
        QVERIFY2(session.waitForFrame(kStepMs), qPrintable(session.appLog()));
        QVERIFY(session.firstFrameAfterStartNs());
        QCOMPARE(session.firstFrameLocation(), QStringLiteral("/loading"));
        const QByteArray loadingShown = waitForLoadingToSettle(session);
        QVERIFY2(!loadingShown.isEmpty(), "the loading screen neither showed its content nor gave way");
        if (loadingShown == "shown")
            QVERIFY2(session.screenshot(shot("1-loading")), qPrintable(session.error()));

        // First run, nobody signed in: the onboarding. Its main button turns
        // the four pages and, on the last, leads to the login screen.
        QVERIFY2(session.waitForLocation(QStringLiteral("/onboarding"), kStepMs), qPrintable(session.appLog()));
        QVERIFY(session.waitForItem(QStringLiteral("pageTitle0"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("2-onboarding")), qPrintable(session.error()));
        QVERIFY2(session.finishOnboarding(kStepMs), qPrintable(session.error()));

        // The login screen; a new account leads to the shell's home tab.
        QVERIFY(session.waitForItem(QStringLiteral("submitButton"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("3-login")), qPrintable(session.error()));
        const QString email = QStringLiteral("e2e-%1@example.com")
                                  .arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        QVERIFY2(session.signUp(email, QStringLiteral("motdepasse-e2e"), kStepMs),
                 qPrintable(session.error() + QLatin1Char('\n') + session.appLog()));

        // The shell with its four tabs, "Accueil" selected.
        QVERIFY(session.waitForItem(QStringLiteral("appShell"), kStepMs));
        for (int tab = 0; tab < 4; ++tab)
            QVERIFY2(session.waitForItem(QStringLiteral("tab_%1").arg(tab), kStepMs), qPrintable(QString::number(tab)));
        QVERIFY(session.waitForProperty(QStringLiteral("tab_0"), QStringLiteral("selected"), QStringLiteral("true"),
                                        kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("4-shell")), qPrintable(session.error()));

        // The "Fichiers" tab lists the development daemon's sandbox.
        QVERIFY(session.click(QStringLiteral("tab_2")));
        QVERIFY(session.waitForLocation(QStringLiteral("/sandbox"), kStepMs));
        QVERIFY2(session.waitForItem(QStringLiteral("file_web/index.html"), kStepMs), qPrintable(session.appLog()));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("5-sandbox")), qPrintable(session.error()));

        // A download asks where to save in the desktop's own dialog (GTK's
        // here: the run's bus has no portal), the file's name suggested in
        // its name field: Enter saves it under that name where it opened.
        QVERIFY2(session.click(QStringLiteral("file_documents/facture-F2025-014.pdf>downloadButton")),
                 qPrintable(session.error()));
        const QString saveTitle = QStringLiteral("Enregistrer facture-F2025-014.pdf");
        QVERIFY2(session.waitForWindow(saveTitle, kStepMs),
                 qPrintable(session.error() + QLatin1Char('\n') + session.appLog()));
        QTest::qWait(1000); // GTK draws the mapped dialog a moment later
        QVERIFY2(session.screenshot(shot("5a-sandbox-save-dialog")), qPrintable(session.error()));
        QVERIFY2(session.keyToWindow(saveTitle, QStringLiteral("Return")), qPrintable(session.error()));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString saved =
            QDir(QDir(documents).exists() ? documents : QDir::homePath()).filePath(QStringLiteral("facture-F2025-014.pdf"));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(saved); }, kStepMs),
                 qPrintable(saved + QLatin1Char('\n') + session.appLog()));

        // "Devis & Factures" (the home dashboard's shortcut, until it is
        // built, is the hook's "go"), with the development daemon's samples.
        QCOMPARE(session.ask("go /devis"), QByteArray("go"));
        QVERIFY(session.waitForItem(QStringLiteral("devisScreen"), kStepMs));
        QVERIFY(session.waitForItem(QStringLiteral("devisCard_doc_1"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("6-devis-list")), qPrintable(session.error()));

        // A new quote with two lines, typed the French way.
        QVERIFY2(session.click(QStringLiteral("newDocumentButton")), qPrintable(session.error()));
        QVERIFY(session.waitForLocation(QStringLiteral("/devis/new"), kStepMs));
        QVERIFY(session.waitForItem(QStringLiteral("objetField"), kStepMs));
        // Every French letter and mark arrives as typed, however busy the machine.
        QVERIFY2(session.fill(QStringLiteral("objetField"), FrenchKeymap::boundCharacters(), kStepMs),
                 qPrintable(session.error()));
        const QString runTag = QUuid::createUuid().toString(QUuid::Id128).left(6);
        const QString objet = QStringLiteral("Rafraîchissement de la cage d'escalier %1").arg(runTag);
        const std::pair<const char*, QString> client[] = {
            {"objetField", objet}, {"clientNomField", QStringLiteral("Copropriété Les Platanes")}};
        for (const auto& [field, text] : client)
            QVERIFY2(session.fill(QString::fromLatin1(field), text, kStepMs), qPrintable(session.error()));
        // The lines lie below the fold.
        QVERIFY2(session.scroll(QStringLiteral("formBody"), 15), qPrintable(session.error()));
        const std::pair<const char*, QString> first[] = {
            {"ligne0>designationField", QStringLiteral("Peinture des murs, deux couches")},
            {"ligne0>quantiteField", QStringLiteral("42,5")},
            {"ligne0>prixField", QStringLiteral("24")}};
        for (const auto& [field, text] : first)
            QVERIFY2(session.fill(QString::fromLatin1(field), text, kStepMs), qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("addLigneButton")), qPrintable(session.error()));
        QVERIFY(session.waitForItem(QStringLiteral("ligne1"), kStepMs));
        QVERIFY2(session.scroll(QStringLiteral("formBody"), 15), qPrintable(session.error()));
        const std::pair<const char*, QString> second[] = {
            {"ligne1>designationField", QStringLiteral("Fourniture peinture acrylique")},
            {"ligne1>prixField", QStringLiteral("1 234,5")}};
        for (const auto& [field, text] : second)
            QVERIFY2(session.fill(QString::fromLatin1(field), text, kStepMs), qPrintable(session.error()));
        // 42.5 × 24 + 1234.5 before tax, 20 % VAT.
        QVERIFY(session.waitForProperty(QStringLiteral("totalTtcValue"), QStringLiteral("text"),
                                        QStringLiteral("2705.40 €"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("7-devis-editor")), qPrintable(session.error()));

        // Saved, the editor closes; the list finds the new quote.
        QVERIFY2(session.click(QStringLiteral("saveButton")), qPrintable(session.error()));
        QVERIFY2(session.waitForLocation(QStringLiteral("/devis"), kStepMs), qPrintable(session.appLog()));
        // Each keystroke of the search filters the list, which keeps a
        // loaded machine busy while the rest is typed.
        QVERIFY2(session.fill(QStringLiteral("searchField"), objet, kStepMs), qPrintable(session.error()));
        QVERIFY(session.waitForProperty(QStringLiteral("documentList"), QStringLiteral("count"),
                                        QStringLiteral("1"), kStepMs));
        QVERIFY(session.waitForProperty(QStringLiteral("documentList>objet"), QStringLiteral("text"), objet,
                                        kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("8-devis-found")), qPrintable(session.error()));

        // Opened again: its PDF (the development daemon has none, so the
        // local layout), the desktop's print dialog, cancelled, then the preview.
        QVERIFY2(session.click(QStringLiteral("documentList>objet")), qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("pdfButton"), kStepMs), qPrintable(session.error()));
        QVERIFY2(session.waitForProperty(QStringLiteral("pdfPage0"), QStringLiteral("rendered"),
                                         QStringLiteral("true"), kStepMs),
                 qPrintable(session.appLog()));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("8a-devis-pdf")), qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("printButton")), qPrintable(session.error()));
        QVERIFY2(session.waitForProperty(QStringLiteral("printButton"), QStringLiteral("enabled"),
                                         QStringLiteral("false"), kStepMs),
                 qPrintable(session.appLog()));
        // The dialog is the print helper's own window, shown once that has started.
        QVERIFY2(session.waitForWindow(QStringLiteral("Imprimer "), kStepMs),
                 qPrintable(session.error() + QLatin1Char('\n') + session.appLog()));
        QVERIFY2(session.screenshot(shot("8b-devis-print-dialog")), qPrintable(session.error()));
        QVERIFY2(session.keyToWindow(QStringLiteral("Imprimer "), QStringLiteral("Escape")),
                 qPrintable(session.error()));
        QVERIFY2(session.waitForProperty(QStringLiteral("printButton"), QStringLiteral("enabled"),
                                         QStringLiteral("true"), kStepMs),
                 qPrintable(session.appLog()));
        QVERIFY2(session.click(QStringLiteral("devisPdfPage>backButton")), qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("previewButton"), kStepMs), qPrintable(session.error()));
        QVERIFY(session.waitForProperty(QStringLiteral("previewObjetText"), QStringLiteral("text"),
                                        QStringLiteral("Objet : ") + objet, kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("8c-devis-preview")), qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("devisPreviewScreen>backButton")),
                 qPrintable(session.error()));
        QVERIFY2(session.click(QStringLiteral("backButton"), kStepMs), qPrintable(session.error()));
        QVERIFY(session.waitForLocation(QStringLiteral("/devis"), kStepMs));

        // The "Agent" tab: the development daemon's daily briefing comes
        // first (a tool chip and its reply), then the composer is free.
        QVERIFY(session.click(QStringLiteral("tab_1")));
        QVERIFY(session.waitForLocation(QStringLiteral("/agents"), kStepMs));
        QVERIFY2(session.waitForItem(QStringLiteral("agentsScreen"), kStepMs), qPrintable(session.appLog()));
        QVERIFY2(session.waitForProperty(QStringLiteral("messageList"), QStringLiteral("count"),
                                         QStringLiteral("2"), kStepMs),
                 qPrintable(session.appLog()));
        QVERIFY(session.waitForProperty(QStringLiteral("composerFieldInput"), QStringLiteral("enabled"),
                                        QStringLiteral("true"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("9-agents-briefing")), qPrintable(session.error()));

        // A message typed and sent with Enter: the tool chip runs, then the reply.
        const QString message = QStringLiteral("Bonjour, peux-tu lister mes devis ?");
        QVERIFY(session.click(QStringLiteral("composerFieldInput")));
        QVERIFY(session.type(message));
        QVERIFY(session.key(QStringLiteral("Return")));
        QVERIFY2(session.waitForProperty(QStringLiteral("bubbleText"), QStringLiteral("text"), message, kStepMs),
                 qPrintable(session.appLog()));
        QVERIFY2(session.waitForItem(QStringLiteral("toolSpinner"), kStepMs), qPrintable(session.appLog()));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("10-agents-tool")), qPrintable(session.error()));
        QVERIFY(session.waitForProperty(QStringLiteral("messageList"), QStringLiteral("count"),
                                        QStringLiteral("5"), kStepMs));
        QVERIFY(session.waitForProperty(QStringLiteral("composerFieldInput"), QStringLiteral("enabled"),
                                        QStringLiteral("true"), kStepMs));
        QVERIFY(session.waitForFrame());
        QVERIFY2(session.screenshot(shot("11-agents-reply")), qPrintable(session.error()));
        QVERIFY(session.daemonMethods().count(QStringLiteral("agent.chat")) == 2);

        // The link identified the new account once and sent its token; over
        // the rest of the run nothing drove it to identify again and again.
        QVERIFY(QTest::qWaitFor(
            [&] { return session.daemonMethods().contains(QStringLiteral("auth.set_token")); },
            kStepMs));
        QVERIFY2(session.quitApp(), qPrintable(session.appLog()));
        const int identifications =
            int(session.daemonMethods().count(QStringLiteral("auth.identify")));
        QVERIFY2(identifications >= 1 && identifications <= 2,
                 qPrintable(
                     QStringLiteral("%1 identifications reached the daemon").arg(identifications)));
        const QStringList problems = session.appProblems();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QUORVAL_TEST_MAIN(TestEndToEnd)
#include "test_e2e.moc"
