// What the agents screen does beyond showing the holders, on the registry's
// holders and a live link to the test peer: sending and stopping from the
// composer, files and pictures attached from small fixtures on disk (their
// limits checked before anything is read), dictation (the Linux recogniser
// says it is not available; a scripted one stands for a working one), the
// daily briefing once per screen, suggestions and files made by tools.
#include "core/platform/file_dialogs.h"
#include "core/platform/speech_recognizer.h"
#include "core/providers/chat_provider.h"
#include "sandbox/scripted_dialogs.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/agents/agents_screen_state.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A recogniser that is available, records how it was asked, and hands out
// the results and errors the test gives.
class ScriptedRecognizer : public SpeechRecognizer {
public:
    // Keeps the caller's error handler, so a test can raise an error long after this call by
    // invoking errors itself. The answer is true, which lets the screen go on to listen().
    QCoro::Task<bool> initialize(const ErrorHandler& onError) override
    {
        ++initializations;
        errors = onError;
        co_return true;
    }
    // Returns without giving a result: the screen then stays in its listening state until the test
    // calls results with the final flag, calls errors, or toggles the voice again.
    QCoro::Task<> listen(const ListenOptions& o, const ResultHandler& onResult) override
    {
        options = o;
        results = onResult;
        co_return;
    }
    // Counts the call and touches neither handler, so a screen that leaves its listening state
    // after a stop has done so by itself.
    QCoro::Task<> stop() override
    {
        ++stops;
        co_return;
    }

    int initializations = 0;
    int stops = 0;
    // What the last listen() was asked for. A later listen() overwrites it, so a test has to read
    // it before starting again.
    ListenOptions options;
    ErrorHandler errors;
    ResultHandler results;
};

} // namespace

// One object runs all the tests. The link, the dialogs and the screen state are rebuilt by init()
// for each of them, while the temporary folder lives as long as the object: a file written by one
// test is still there in the next, and a name meant to be missing must not be created by another
// test.
class TestAgentsState : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<AgentsScreenState> m_state;
    // Does not own the dialogs: they are handed to FileDialogs in init(), and this pointer must
    // not be used once cleanup() has replaced that instance.
    ScriptedDialogs* m_dialogs = nullptr;
    QTemporaryDir m_files;
    // The texts m_state asked to show, in order. A second AgentsScreenState made inside a test is
    // not connected to this list.
    QStringList m_snacks;

    // Looked up again on each call, so no reference is carried over from one test's link to the
    // next.
    ChatProvider& chat() { return HolderRegistry::instance().chat(); }
    // Writes the bytes and returns the full path. The QFile is closed by its destructor on return,
    // so the content is on disk by the time the caller uses the path. An existing file of that
    // name is emptied first, and empty bytes leave a file of size 0.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // A file of that size that takes no room (its bytes read as zeros).
    QString sparse(const QString& name, qint64 size)
    {
        QFile f(m_files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.resize(size);
        return f.fileName();
    }
    // Flattens each waiting picture to "name|mime", for example "chantier.png|image/png", so that
    // one list comparison checks the names, the types and the order together.
    QStringList pendingNames() const
    {
        QStringList names;
        for (const QVariant& image : m_state->pendingImages())
            names << image.toMap().value(QStringLiteral("name")).toString() + u'|' +
                         image.toMap().value(QStringLiteral("mime")).toString();
        return names;
    }
    // Runs the event loop for up to ten seconds until the exact text is in the list. A text
    // already shown earlier in the same test satisfies it at once, so it can't tell a repeated
    // snack from the first one.
    bool waitSnack(const QString& text)
    {
        const bool ok = QTest::qWaitFor([&] { return m_snacks.contains(text); }, 10000);
        if (!ok)
            qWarning("snacks: %s", qPrintable(m_snacks.join(" / ")));
        return ok;
    }

private Q_SLOTS:
    // The link comes first because the state works on the registry's holders, and the scripted
    // dialogs are in place before the state exists. The signal is connected last, so what the
    // constructor might emit would not be recorded.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a link
        // that is not ready.
        QVERIFY(m_link->ready);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // Taken before the move, which leaves the unique_ptr empty.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
        m_state = std::make_unique<AgentsScreenState>();
        // The list belongs to the test object, so without this the texts of the previous test
        // would be counted in this one.
        m_snacks.clear();
        connect(m_state.get(), &AgentsScreenState::snackRequested, this,
                [this](const QString& text) { m_snacks << text; });
    }
    // The state goes first: closing it calls stop() on the recogniser, which must still be there,
    // and it uses the holders behind the link. Taking the recogniser away here keeps a scripted
    // one from staying in place for the next test, even when the test that installed it failed
    // halfway.
    void cleanup()
    {
        m_state.reset();
        SpeechRecognizer::setInstance(nullptr);
        FileDialogs::setInstance(nullptr);
        m_link.reset();
    }

    void sendingTakesTheTrimmedTextAndThePictures()
    {
        // Nothing typed and no picture: nothing goes.
        m_state->setComposerText(QStringLiteral("   \n "));
        // Waits for the task to end, so the count below is read after the sending code has run to
        // its end and not while it is suspended.
        TaskWait::result(m_state->_send());
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 0);

        // The paths the next open dialog will answer with. They stay set until replaced, so a
        // second dialog in the same test returns the same two files.
        m_dialogs->openAnswer = {file(QStringLiteral("chantier.png"), "\x89PNG-1"),
                                 file(QStringLiteral("facture.webp"), "RIFF-2")};
        TaskWait::result(m_state->_attachImage());
        QCOMPARE(pendingNames(),
                 (QStringList{"chantier.png|image/png", "facture.webp|image/webp"}));
        // Both spies must exist before send(), since the focus request is emitted during that call
        // and is checked right after it.
        QSignalSpy focus(m_state.get(), &AgentsScreenState::focusComposerRequested);
        QSignalSpy scrolled(m_state.get(), &AgentsScreenState::scrollToBottomRequested);
        m_state->setComposerText(QStringLiteral("  Que vois-tu ?  "));
        // Called without waiting for anything: the checks that follow run before the event loop
        // turns, so they hold only if the composer, the pictures and the focus are dealt with
        // before send() returns.
        m_state->send();
        // Cleared at once, before the reply.
        QCOMPARE(m_state->composerText(), QString());
        QVERIFY(m_state->pendingImages().isEmpty());
        QCOMPARE(focus.count(), 1);
        const Json request = m_link->peer.waitForMethod(QStringLiteral("agent.chat"));
        // The outer blanks of the text are gone and the pictures stand in the order they were
        // picked. Each file has six bytes, which makes eight base64 characters without padding:
        // "\x89PNG-1" gives iVBORy0x and "RIFF-2" gives UklGRi0y.
        QCOMPARE_JSON(request["params"],
                      Json::parse(R"({"message":"Que vois-tu ?","images":[)"
                                  R"({"data":"iVBORy0x","mime":"image/png"},)"
                                  R"({"data":"UklGRi0y","mime":"image/webp"}]})"));
        QVERIFY(QTest::qWaitFor([&] { return scrolled.count() == 1; }));

        // Pictures alone go with an empty text (the conversation names it).
        TaskWait::result(m_state->_attachImage());
        // The dialog answered with both files again, so two pictures were waiting; removing the
        // first leaves the single one counted in the request below.
        m_state->removeImage(0);
        // The first reply has to be in before sending again, because the composer is disabled
        // while the chat is thinking.
        QVERIFY(QTest::qWaitFor([&] { return !chat().isThinking(); }));
        // Marks where the search for the next request starts. Without it the first agent.chat,
        // still in the peer's list of frames, would be found again.
        const int from = int(m_link->peer.frames().size());
        m_state->send();
        const Json second = m_link->peer.waitForMethod(QStringLiteral("agent.chat"), from);
        QCOMPARE(JsonUtil::textOr(second["params"], "message"),
                 QStringLiteral("(analyse ces images)"));
        QCOMPARE(second["params"]["images"].size(), 1u);
    }

    void theKeyboardAndTheStopButtonWhileAReplyIsAwaited()
    {
        // Keeps the request unanswered, so the thinking state lasts until the test ends it and
        // does not depend on how fast the peer replies.
        HeldRequests held;
        held.install(m_link->peer, QStringLiteral("agent.chat"));
        m_state->setComposerText(QStringLiteral("Bonjour"));
        m_state->submitFromKeyboard();
        // The request must have reached the peer before the count of 1 further down can mean that
        // the second Enter added none.
        QVERIFY(QTest::qWaitFor([&] { return !held.requests.isEmpty(); }));
        QVERIFY(m_state->thinking() && !m_state->composerEnabled());
        QCOMPARE(m_state->composerHint(), QStringLiteral("Agent en cours…"));
        // Enter while the agents work sends nothing and keeps the text.
        m_state->setComposerText(QStringLiteral("Autre chose"));
        m_state->submitFromKeyboard();
        // Anything the second Enter had sent would reach the peer before this round trip is over,
        // so the count below can't be right merely because a request is still on its way.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 1);
        QCOMPARE(m_state->composerText(), QStringLiteral("Autre chose"));

        // The held request is still unanswered here: stopping ends the thinking state on this side
        // at once and leaves the notice as the last message of the conversation.
        m_state->stop();
        QVERIFY(!m_state->thinking());
        QCOMPARE(chat().messages().back().text(), QStringLiteral("⏹ Génération interrompue."));
    }

    // The rows fix which condition wins. Listening comes before the others, narrow changes the
    // text only while the composer is enabled, and a disabled composer shows one of two texts
    // depending on whether a reply is awaited. The offline row is narrow too, and still gets its
    // full sentence.
    void composerHints_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("thinking");
        QTest::addColumn<QString>("hint");
        QTest::newRow("listening") << true << true << false << false << "🎙️ Écoute...";
        QTest::newRow("narrow") << false << true << true << false << "Message...";
        QTest::newRow("wide") << false << true << false << false
                              << "Posez une question… (Entrée pour envoyer)";
        QTest::newRow("thinking") << false << false << false << true << "Agent en cours…";
        QTest::newRow("offline") << false << false << true << false
                                 << "Connectez le daemon pour chatter";
    }
    void composerHints()
    {
        QFETCH(bool, listening);
        QFETCH(bool, enabled);
        QFETCH(bool, narrow);
        QFETCH(bool, thinking);
        QFETCH(QString, hint);
        // The function is static and takes the four conditions as arguments, so each combination
        // is checked without bringing a real screen into that state.
        QCOMPARE(AgentsScreenState::composerHintFor(listening, enabled, narrow, thinking), hint);
    }

    void aFileGoesToTheSandboxAndIsMentioned()
    {
        // Exactly the limit goes (a small limit here: the real one is
        // refused below); the mention follows what is typed.
        QCOMPARE(AgentsScreenState::kMaxFileBytes, 10485760);
        // The file below has 64 bytes, so it sits exactly on this limit: a comparison that refused
        // equality would fail here. The picture limit is passed unchanged.
        m_state->setSizeLimits(64, AgentsScreenState::kMaxImageBytes);
        m_dialogs->openAnswer = {file(QStringLiteral("métré cuisine.xlsx"), QByteArray(64, 'm'))};
        m_state->setComposerText(QStringLiteral("Voici le métré."));
        TaskWait::result(m_state->_attach());
        QVERIFY2(m_snacks.isEmpty(), qPrintable(m_snacks.join(" / ")));
        QCOMPARE(m_dialogs->calls.back().title, QStringLiteral("Joindre un fichier au chat"));
        QVERIFY(!m_dialogs->calls.back().multiple);
        // Waits for the request itself, as the end of the task says nothing about which parameters
        // were sent.
        const Json upload = m_link->peer.waitForMethod(QStringLiteral("sandbox.upload_file"));
        QCOMPARE(JsonUtil::textOr(upload["params"], "filename"),
                 QStringLiteral("métré cuisine.xlsx"));
        QCOMPARE(JsonUtil::textOr(upload["params"], "encoding"), QStringLiteral("base64"));
        // Compared after decoding, so the check is on the bytes of the file and not on how they
        // were encoded.
        QCOMPARE(QByteArray::fromBase64(JsonUtil::textOr(upload["params"], "content").toLatin1()),
                 QByteArray(64, 'm'));
        // The mention is joined to the typed text by one line break. With an empty composer, as
        // further down, there is no line break in front of it.
        QCOMPARE(m_state->composerText(),
                 QStringLiteral("Voici le métré.\nJ'ai partagé le fichier **métré cuisine.xlsx** "
                                "dans le sandbox."));
        QVERIFY(m_snacks.isEmpty());
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 0); // the user sends it

        // An empty composer: the mention alone.
        m_state->setComposerText(QString());
        m_dialogs->openAnswer = {file(QStringLiteral("notes.txt"), "chêne")};
        TaskWait::result(m_state->_attach());
        QCOMPARE(m_state->composerText(),
                 QStringLiteral("J'ai partagé le fichier **notes.txt** dans le sandbox."));
    }

    void fileLimitsAndFailures()
    {
        // Taken before the refusals, and compared after them, so the check is that this number has
        // not moved.
        const int uploads = m_link->peer.countOf(QStringLiteral("sandbox.upload_file"));
        // One byte over the limit: refused before it is read, nothing sent.
        m_dialogs->openAnswer = {
            sparse(QStringLiteral("gros.pdf"), AgentsScreenState::kMaxFileBytes + 1)};
        // The file has 10485761 bytes, one more than allowed, and the limit is the real one
        // because this test does not call setSizeLimits().
        TaskWait::result(m_state->_attach());
        QCOMPARE(m_snacks, QStringList{"⚠️ Fichier trop volumineux (max 10 Mo)."});
        // Empty or cancelled: nothing at all.
        m_dialogs->openAnswer = {file(QStringLiteral("vide.txt"), "")};
        TaskWait::result(m_state->_attach());
        m_dialogs->openAnswer = {};
        TaskWait::result(m_state->_attach());
        // Still the one text from the oversized file: neither the empty file nor the cancelled
        // dialog added another.
        QCOMPARE(m_snacks.size(), 1);
        // Gone since it was picked: said so.
        m_dialogs->openAnswer = {m_files.filePath(QStringLiteral("disparu.txt"))};
        TaskWait::result(m_state->_attach());
        // The comparison stops at the opening parenthesis, so the test does not depend on how the
        // reason for the failed read is worded.
        QVERIFY2(m_snacks.size() == 2 &&
                     m_snacks.last().startsWith(
                         QStringLiteral("❌ Erreur upload : lecture impossible de disparu.txt (")),
                 qPrintable(m_snacks.join(" / ")));
        // Lets any upload sent by mistake arrive at the peer before the count is compared.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf(QStringLiteral("sandbox.upload_file")), uploads);

        // The daemon refuses: the composer keeps its text.
        m_link->peer.replyError(QStringLiteral("sandbox.upload_file"),
                                QStringLiteral("Sandbox pleine"));
        m_state->setComposerText(QStringLiteral("gardé"));
        m_dialogs->openAnswer = {file(QStringLiteral("a.txt"), "a")};
        TaskWait::result(m_state->_attach());
        QCOMPARE(m_snacks.last(), QStringLiteral("❌ Erreur upload : Sandbox pleine"));
        // The mention is added only after an accepted upload; adding it earlier would announce a
        // file the sandbox does not have.
        QCOMPARE(m_state->composerText(), QStringLiteral("gardé"));
    }

    // Each picked file is judged alone, so one that is refused does not stop those after it. Five
    // are picked and three stay: the one with 5242881 bytes is refused with a text, the empty one
    // is left out silently, and the one with exactly 5242880 bytes is accepted.
    void picturesHaveTheirLimitEach()
    {
        m_dialogs->openAnswer = {
            file(QStringLiteral("photo.JPG"), "j"),
            sparse(QStringLiteral("énorme.png"), AgentsScreenState::kMaxImageBytes + 1),
            sparse(QStringLiteral("juste.png"), AgentsScreenState::kMaxImageBytes),
            file(QStringLiteral("vide.gif"), ""), file(QStringLiteral("sans-point"), "s")};
        TaskWait::result(m_state->_attachImage());
        const ScriptedDialogs::Call call = m_dialogs->calls.back();
        QCOMPARE(call.title, QStringLiteral("Joindre une image à analyser"));
        QVERIFY(call.multiple);
        QVERIFY(call.extensions.contains(QStringLiteral("png")) &&
                call.extensions.contains(QStringLiteral("jpg")));
        QCOMPARE(AgentsScreenState::kMaxImageBytes, 5242880);
        // The pictures that stay keep the order of the dialog. The extension is matched whatever
        // its case, and a name without one is sent as image/jpeg.
        QCOMPARE(pendingNames(), (QStringList{"photo.JPG|image/jpeg", "juste.png|image/png",
                                              "sans-point|image/jpeg"}));
        QCOMPARE(m_snacks, QStringList{"⚠️ énorme.png trop volumineux (max 5 Mo)."});
        QCOMPARE(AgentsScreenState::imageMimeFor(QStringLiteral("image.PNG")),
                 QStringLiteral("image/png"));
        QCOMPARE(AgentsScreenState::imageMimeFor(QStringLiteral("anim.gif")),
                 QStringLiteral("image/gif"));
        // An extension without a type of its own falls back to image/jpeg, whatever the file
        // really is.
        QCOMPARE(AgentsScreenState::imageMimeFor(QStringLiteral("scan.bmp")),
                 QStringLiteral("image/jpeg"));
        // A data: address for the thumbnails.
        QVERIFY(m_state->pendingImages().first().toMap().value("source").toString().startsWith(
            QLatin1String("data:image/jpeg;base64,")));
    }

    // One drop mixes the cases: of the eight addresses one becomes a picture, two are uploaded and
    // five are refused, each with its own text. A refusal does not stop the rest, as devis.ods
    // comes last and is still uploaded.
    void filesDroppedGoWhereTheirKindSays()
    {
        const QDir dir(m_files.path());
        dir.mkpath(QStringLiteral("dossier"));
        const QList<QUrl> urls{
            QUrl::fromLocalFile(file(QStringLiteral("façade.PNG"), "p")),
            QUrl::fromLocalFile(file(QStringLiteral("métré.txt"), "m")),
            QUrl::fromLocalFile(
                sparse(QStringLiteral("grand.jpeg"), AgentsScreenState::kMaxImageBytes + 1)),
            QUrl::fromLocalFile(
                sparse(QStringLiteral("gros.pdf"), AgentsScreenState::kMaxFileBytes + 1)),
            QUrl(QStringLiteral("https://exemple.fr/plan.pdf")),
            QUrl::fromLocalFile(m_files.filePath(QStringLiteral("dossier"))),
            QUrl::fromLocalFile(m_files.filePath(QStringLiteral("disparu.docx"))),
            QUrl::fromLocalFile(file(QStringLiteral("devis.ods"), "d")),
        };
        m_state->setComposerText(QStringLiteral("Voici :"));
        TaskWait::result(m_state->_dropFiles(urls));

        // The picture to the next message, by its name; the rest to the
        // sandbox, each mentioned.
        QCOMPARE(pendingNames(), QStringList{"façade.PNG|image/png"});
        QCOMPARE(m_state->composerText(),
                 QStringLiteral("Voici :\nJ'ai partagé le fichier **métré.txt** dans le sandbox."
                                "\nJ'ai partagé le fichier **devis.ods** dans le sandbox."));
        QCOMPARE(m_link->peer.countOf(QStringLiteral("sandbox.upload_file")), 2);
        // What could not go is said, the limits as for the dialogs.
        QVERIFY2(m_snacks.size() == 5 &&
                     m_snacks.last().startsWith(
                         QStringLiteral("❌ Erreur upload : lecture impossible de disparu.docx (")),
                 qPrintable(m_snacks.join(" / ")));
        // The order is not that of the drop. The web address and the folder are fifth and sixth in
        // the list but are reported first; then comes the picture over its limit, then the files
        // for the sandbox, whose unreadable one is checked above.
        QCOMPARE(
            m_snacks.mid(0, 4),
            (QStringList{"⚠️ Seuls les fichiers de cet ordinateur peuvent être joints.",
                         "⚠️ Un dossier ne peut pas être joint : déposez les fichiers qu'il "
                         "contient.",
                         "⚠️ grand.jpeg trop volumineux (max 5 Mo).",
                         "⚠️ Fichier trop volumineux (max 10 Mo)."}));
    }

    // The composer is closed for two different reasons in turn, a reply being awaited and then a
    // lost link, and the same drop must do nothing in both cases.
    void nothingIsDroppedWhileTheComposerIsDisabled()
    {
        // One picture and one other file, since the two kinds take different ways: the first would
        // show up in the waiting pictures, the second in the peer's uploads.
        const QList<QUrl> urls{QUrl::fromLocalFile(file(QStringLiteral("a.png"), "a")),
                               QUrl::fromLocalFile(file(QStringLiteral("b.txt"), "b"))};
        // Without this the peer could answer and end the thinking state before the first drop has
        // been tried.
        m_link->peer.replyNever(QStringLiteral("agent.chat"));
        chat().sendMessage(QStringLiteral("Une question"));
        QVERIFY(m_state->thinking());
        TaskWait::result(m_state->_dropFiles(urls));
        // Ends the thinking state, so that the second drop is refused because of the missing link
        // alone.
        chat().stopGeneration();
        m_link->daemon().disconnect();
        TaskWait::result(m_state->_dropFiles(urls));
        QVERIFY(m_state->pendingImages().isEmpty());
        QCOMPARE(m_link->peer.countOf(QStringLiteral("sandbox.upload_file")), 0);
        QVERIFY(m_snacks.isEmpty());
    }

    // Installs no recogniser: cleanup() puts a null instance back after each test, so the screen
    // meets the platform's own one, whatever order the tests run in.
    void dictationIsNotAvailableHere()
    {
        TaskWait::result(m_state->_toggleVoice());
        QCOMPARE(m_snacks, QStringList{"🎤 Reconnaissance vocale non disponible sur cet appareil."});
        QVERIFY(!m_state->listening());
    }

    void dictationWithARecogniser()
    {
        auto owned = std::make_unique<ScriptedRecognizer>();
        // Taken before ownership moves to SpeechRecognizer. It stays usable after m_state is
        // reset, which the last check needs, and ends when cleanup() replaces the instance.
        ScriptedRecognizer& recognizer = *owned;
        SpeechRecognizer::setInstance(std::move(owned));
        QSignalSpy focus(m_state.get(), &AgentsScreenState::focusComposerRequested);

        m_state->setComposerText(QStringLiteral("tapé avant"));
        // The scripted listen() returns at once, so the task is finished while the screen is still
        // listening.
        TaskWait::result(m_state->_toggleVoice());
        QVERIFY(m_state->listening());
        QCOMPARE(m_state->composerHint(), QStringLiteral("🎙️ Écoute..."));
        QCOMPARE(recognizer.options.localeId, QStringLiteral("fr_FR"));
        QVERIFY(recognizer.options.partialResults && !recognizer.options.onDevice);
        QCOMPARE(recognizer.options.pauseFor, std::chrono::milliseconds(3000));
        QCOMPARE(recognizer.options.listenFor, std::chrono::milliseconds(30000));
        // Each result replaces the text, the typed part included.
        recognizer.results(QStringLiteral("relance"), false);
        QCOMPARE(m_state->composerText(), QStringLiteral("relance"));
        QVERIFY(m_state->listening());
        // The flag marks the final result. That is what ends the listening and asks for the focus;
        // the partial result before it left the screen listening.
        recognizer.results(QStringLiteral("relance la facture Durand"), true);
        QCOMPARE(m_state->composerText(), QStringLiteral("relance la facture Durand"));
        QVERIFY(!m_state->listening());
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.first().first().toBool(), true); // the cursor goes to the end
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 0); // never sent by itself

        // An error ends the listening; a press while listening stops it.
        TaskWait::result(m_state->_toggleVoice());
        // Must be in place before the error is raised, as it can only hold what is logged while it
        // exists.
        LogCapture log;
        recognizer.errors(QStringLiteral("micro indisponible"));
        QVERIFY(!m_state->listening());
        QVERIFY(log.contains(QStringLiteral("[STT] Erreur : micro indisponible")));
        // After an error the next press starts afresh, initialisation included, instead of being
        // taken as a request to stop.
        TaskWait::result(m_state->_toggleVoice());
        QVERIFY(m_state->listening());
        TaskWait::result(m_state->_toggleVoice());
        QVERIFY(!m_state->listening());
        // Only the press made while listening called stop(). The final result and the error both
        // ended the listening without it.
        QCOMPARE(recognizer.stops, 1);
        // Three presses began a dictation: the one with results, the one ended by the error and
        // the one ended by the last press.
        QCOMPARE(recognizer.initializations, 3);
        // Closing the screen stops the recogniser.
        m_state.reset();
        // The count goes from 1 to 2 although the screen was no longer listening when it was
        // closed, so closing it calls stop() whatever its state.
        QCOMPARE(recognizer.stops, 2);
    }

    void theBriefingOncePerScreen()
    {
        m_state->checkBriefing();
        const Json request = m_link->peer.waitForMethod(QStringLiteral("agent.chat"));
        // The whole parameter object is compared, so the briefing is sent as a message alone,
        // without a list of pictures.
        QCOMPARE_JSON(request["params"], (Json{{"message", toStd(ChatProvider::kBriefingPrompt)}}));
        QVERIFY(m_state->briefingTriggered());
        m_state->checkBriefing();
        // A second briefing would arrive before this returns, so a count of 1 shows that the
        // second call sent nothing.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 1);
    }

    // A check made while offline is kept and not lost: nothing is marked as triggered, and the
    // request goes out once the link is back without checkBriefing() being called again.
    void theBriefingWaitsForTheLink()
    {
        m_link->daemon().disconnect();
        // A second screen beside m_state, created after the link was cut. checkBriefing() is
        // called on this one alone, so the request below is its own.
        AgentsScreenState screen;
        screen.checkBriefing();
        QVERIFY(!screen.briefingTriggered());
        // Returns before the link is up; the wait on the next line runs the event loop that lets
        // the connection complete.
        m_link->daemon().connectInBackground();
        const Json request = m_link->peer.waitForMethod(QStringLiteral("agent.chat"));
        QCOMPARE(JsonUtil::textOr(request["params"], "message"), ChatProvider::kBriefingPrompt);
        QVERIFY(screen.briefingTriggered());
    }

    void suggestionsFillTheComposerOrGoAtOnce()
    {
        QSignalSpy focus(m_state.get(), &AgentsScreenState::focusComposerRequested);
        const QVariantList suggestions = AgentsScreenState::suggestions();
        QCOMPARE(suggestions.size(), 6);
        QCOMPARE(suggestions[0].toMap().value("prompt").toString(),
                 QStringLiteral("Fais-moi un devis pour "));

        // Without auto-send: the prompt, replacing the text, and the focus.
        m_state->setComposerText(QStringLiteral("brouillon"));
        // The prompt is applied later, from the event loop, which is why the focus request is
        // awaited before the text is read.
        m_state->pickSuggestion(0);
        QVERIFY(QTest::qWaitFor([&] { return focus.count() == 1; }));
        QCOMPARE(m_state->composerText(), QStringLiteral("Fais-moi un devis pour "));
        // The waiting suggestion is static and so shared by the screens: left in place, it would
        // be taken again by the next one.
        QVERIFY(!AgentsScreenState::hasPendingSuggestion());

        // With auto-send while a reply is awaited: only filled.
        HeldRequests held;
        held.install(m_link->peer, QStringLiteral("agent.chat"));
        chat().sendMessage(QStringLiteral("occupé"));
        QVERIFY(QTest::qWaitFor([&] { return !held.requests.isEmpty(); }));
        // This suggestion sends itself when it can. Here the held reply keeps the chat busy, so
        // its text waits in the composer and the peer's count stays at 1.
        m_state->pickSuggestion(1);
        QVERIFY(QTest::qWaitFor([&] { return focus.count() == 2; }));
        QCOMPARE(m_state->composerText(),
                 QStringLiteral("Quelles factures sont en retard de paiement ?"));
        QCOMPARE(m_link->peer.countOf(QStringLiteral("agent.chat")), 1);
        // Releases the held request, since the next part needs a chat that is free.
        m_link->peer.answer(held.requests.first(),
                            DaemonPeer::okReply(held.requests.first(), Json{{"reply", "ok"}}));
        QVERIFY(QTest::qWaitFor([&] { return !chat().isThinking(); }));

        // With auto-send, free to go: sent at once.
        m_link->peer.clearScripts();
        const int from = int(m_link->peer.frames().size());
        m_state->pickSuggestion(3);
        const Json sent = m_link->peer.waitForMethod(QStringLiteral("agent.chat"), from);
        QCOMPARE(JsonUtil::textOr(sent["params"], "message"),
                 QStringLiteral("Quels sont mes prochains rendez-vous cette semaine ?"));
        QCOMPARE(m_state->composerText(), QString());

        // Left by another screen, the next agents screen takes it.
        m_state.reset();
        // Kept without any screen to receive it, m_state having just been closed, so the new
        // screen below is the one that takes it. The false means it is filled in and not sent.
        AgentsScreenState::setPendingSuggestion(QStringLiteral("Fais-moi le point"), false);
        AgentsScreenState next;
        QVERIFY(QTest::qWaitFor(
            [&] { return next.composerText() == QStringLiteral("Fais-moi le point"); }));
    }

    // The second argument is the object that asked for the file. A null one still gets its errors
    // shown, while an object destroyed before the answer silences them.
    void filesMadeByToolsOpenOnTheDesktop()
    {
        m_state->openGeneratedFile(QStringLiteral("devis.docx"), nullptr);
        const Json open = m_link->peer.waitForMethod(QStringLiteral("sandbox.open_file"));
        QCOMPARE_JSON(open["params"], (Json{{"name", "devis.docx"}}));
        // Gives the successful answer time to come back, so the empty list shows that success is
        // silent and not that the reply is late.
        m_link->roundTrip();
        QVERIFY(m_snacks.isEmpty());

        // Stays in force for both calls below, so the second one is refused as well and only the
        // missing chip can explain its silence.
        m_link->peer.replyError(QStringLiteral("sandbox.open_file"),
                                QStringLiteral("Aucun programme"));
        m_state->openGeneratedFile(QStringLiteral("devis.docx"), nullptr);
        QVERIFY(waitSnack(QStringLiteral("Erreur ouverture : Aucun programme")));
        // A chip gone before the answer shows nothing.
        auto chip = std::make_unique<QObject>();
        m_state->openGeneratedFile(QStringLiteral("devis.docx"), chip.get());
        // Destroyed before the event loop runs again, hence before the peer's answer can be
        // handled.
        chip.reset();
        m_link->roundTrip();
        m_link->roundTrip();
        // The one text is that of the first refusal; a second would mean the answer was shown for
        // a chip that no longer exists.
        QCOMPARE(m_snacks.size(), 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here, after the
// class; without it the test would not link.
QUORVAL_TEST_MAIN(TestAgentsState)
#include "test_agents_state.moc"
