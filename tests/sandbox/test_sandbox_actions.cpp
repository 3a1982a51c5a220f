/*
 * Runs the screen state's import and organise coroutines against a test peer and judges them from
 * outside, by the frames the peer received and the snack texts the state emitted. Tests with a
 * daemon follow one order: fixture ready, provider on its daemon, state on the provider, spies,
 * dialog or peer answers, then the coroutine. init() installs new scripted dialogs for each test.
 * The rules for folders, encodings and planned moves are static functions, tested without a
 * connection.
 */
#include "core/providers/sandbox_provider.h"
#include "scripted_dialogs.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "ui/screens/sandbox/sandbox_screen_state.h"
#include "support/readiness_waits.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

// The sandbox screen's import and organisation against the test peer, with
// small files on disk and scripted file dialogs.
class TestSandboxActions : public QObject {
    Q_OBJECT
    ScriptedDialogs* m_dialogs = nullptr;
    // Shared by all tests and removed with the class. Rows that reuse a name such as a.txt
    // overwrite the file, since opening with WriteOnly truncates it.
    QTemporaryDir m_dir;

    // Returns the full path, as a file dialog would. A failure ends the program through qFatal
    // because QVERIFY returns without a value and cannot be used in a function that returns one.
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }
    // A file of `size` bytes that takes no room on disk.
    QString sparse(const QString& name, qint64 size)
    {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            qFatal("cannot size %s", qPrintable(name));
        return f.fileName();
    }
    // The first argument of each emission, in order, so one comparison checks the texts, their
    // number and their sequence.
    static QStringList snacks(const QSignalSpy& spy)
    {
        QStringList out;
        for (const QList<QVariant>& args : spy)
            out << args.at(0).toString();
        return out;
    }
    // The params of the upload requests in the order the peer received them; other methods, such
    // as the list reload, are left out.
    static QList<Json> uploads(const DaemonTestPeer& peer)
    {
        QList<Json> out;
        for (const Json& frame : peer.frameObjects()) {
            if (JsonUtil::textOr(frame, "method") == QLatin1String("sandbox.upload_file"))
                out << frame["params"];
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // Taken before the move empties the unique_ptr. The pointer is only borrowed and must not
        // be used after cleanup() has removed the instance.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }
    void cleanup() { FileDialogs::setInstance(nullptr); }

    void destinationFolders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("folder"); // "" stays at the root
        QTest::newRow("memory.json") << "memory.json"
                                     << "";
        QTest::newRow("history.json") << "history.json"
                                      << "";
        QTest::newRow("history_2024.json") << "history_2024.json"
                                           << "";
        // The reserved names are matched exactly, so this one falls through to the rule for its
        // extension, .json.
        QTest::newRow("History.json (case counts)") << "History.json"
                                                    << "données";
        // Extensions, unlike the reserved names, are matched whatever their case.
        QTest::newRow("logo.PNG") << "logo.PNG"
                                  << "images";
        QTest::newRow("Makefile") << "Makefile"
                                  << "";
        QTest::newRow("rapport.pdf") << "rapport.pdf"
                                     << "documents";
        QTest::newRow("page.htm") << "page.htm"
                                  << "web";
        QTest::newRow("run.bat") << "run.bat"
                                 << "scripts";
        QTest::newRow("table.ods") << "table.ods"
                                   << "données";
        QTest::newRow("archive.tar.gz") << "archive.tar.gz"
                                        << "";
    }
    void destinationFolders()
    {
        QFETCH(QString, name);
        QFETCH(QString, folder);
        // No folder means the file stays at the root; value_or() turns that into the empty text
        // the column uses for it.
        QCOMPARE(SandboxScreenState::_destinationFolder(name).value_or(QString()), folder);
    }

    void uploadEncodings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("content");
        QTest::newRow("UTF-8, upper-case extension")
            << "notes.TXT" << QByteArray("Réunion") << "text"
            << "Réunion";
        // The three bytes EF BB BF are dropped from the content and not sent as a character.
        QTest::newRow("byte-order mark removed")
            << "a.md" << QByteArray("\xEF\xBB\xBF# Été") << "text"
            << "# Été";
        // The byte E9 followed by ";" is not valid UTF-8, so sending this as text would damage it.
        // Its 7 bytes become 12 base64 characters, the last two of them padding.
        QTest::newRow("Windows-1252 keeps its bytes")
            << "café.csv" << QByteArray("caf\xE9;1\n") << "base64"
            << "Y2Fm6TsxCg==";
        QTest::newRow(".gitignore") << ".gitignore" << QByteArray("build/") << "text"
                                    << "build/";
        QTest::newRow(".env") << ".env" << QByteArray("A=1") << "text"
                              << "A=1";
        QTest::newRow("Go sources") << "main.go" << QByteArray("package main") << "text"
                                    << "package main";
        QTest::newRow("photo.jpg") << "photo.jpg" << QByteArray("\xFF\xD8\xFF") << "base64"
                                   << "/9j/";
        // These bytes are valid UTF-8 and still go as base64: readable content is not enough, the
        // name must also mark the file as text.
        QTest::newRow("no extension") << "data" << QByteArray("abc") << "base64"
                                      << "YWJj";
    }
    void uploadEncodings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, content);
        const SandboxScreenState::Upload upload = SandboxScreenState::uploadFor(name, bytes);
        QCOMPARE(upload.encoding, encoding);
        QCOMPARE(upload.content, content);
    }

    // Five files are chosen and three are sent. vide.md is empty and is passed over, counted
    // neither as imported nor as an error; trop.csv is one byte over the limit and is the only
    // error. The files after it are still handled.
    void anImportSendsEachFileInTurnAndSaysWhatFailed()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider provider(*f.daemon);
        SandboxScreenState state(provider);
        // A limit of 64 bytes lets tiny files test both sides of the boundary: exact.csv has 64
        // bytes and passes, trop.csv has 65 and is refused.
        state.setMaxImportBytes(64);
        QSignalSpy snack(&state, &SandboxScreenState::snackRequested);
        m_dialogs->openAnswer = {file(QStringLiteral("notes.txt"), "\xEF\xBB\xBFRéunion"),
                                 file(QStringLiteral("vide.md"), ""),
                                 file(QStringLiteral("exact.csv"), QByteArray(64, 'x')),
                                 file(QStringLiteral("trop.csv"), QByteArray(65, 'x')),
                                 file(QStringLiteral("ancien.txt"), "caf\xE9")};

        // Each upload waits for the reply to the one before.
        QList<Json> held;
        // Returning no value makes the peer stay silent; the request is kept so that the loop
        // below can answer it when it chooses.
        f.peer.setHandler(QStringLiteral("sandbox.upload_file"), [&](const Json& r) {
            held << r;
            return std::optional<Json>();
        });
        QList<bool> importing;
        // Notes the flag at each change, to prove later that the first notification already showed
        // the import as running.
        connect(&state, &SandboxScreenState::changed, [&] { importing << state.importing(); });
        auto task = state._importFiles();
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QTest::qWaitFor([&] { return held.size() == i + 1; }));
            // Gives a second upload the time to arrive if one had been sent too early. For i = 0,
            // one request is held before the round trip and still one after it, although two more
            // files are waiting.
            f.roundTrip();
            QCOMPARE(held.size(), i + 1);
            QVERIFY(state.importing());
            // Only this reply lets the coroutine go on to the next file.
            f.peer.answer(held[i], DaemonPeer::okReply(held[i], Json::object()));
        }
        TaskWait::result(std::move(task));
        QVERIFY(!state.importing());
        QVERIFY(importing.first());

        const QList<Json> sent = uploads(f.peer);
        QCOMPARE(sent.size(), 3);
        QCOMPARE_JSON(
            sent[0],
            (Json{{"filename", "notes.txt"}, {"content", "Réunion"}, {"encoding", "text"}}));
        QCOMPARE(JsonUtil::textOr(sent[1], "filename"), QStringLiteral("exact.csv"));
        // The four bytes of "caf\xE9" are not UTF-8, so despite the .txt extension they travel as
        // base64, "Y2Fm6Q==".
        QCOMPARE_JSON(
            sent[2],
            (Json{{"filename", "ancien.txt"}, {"content", "Y2Fm6Q=="}, {"encoding", "base64"}}));
        QCOMPARE(m_dialogs->calls.back().title, QStringLiteral("Importer dans le Sandbox QUORVAL"));
        QVERIFY(m_dialogs->calls.back().multiple);
        // The list is loaded again afterwards.
        QVERIFY(f.peer.countOf(QStringLiteral("sandbox.list")) >= 1);
        // The summary counts the three sent files and names the refused one. Its "10 Mo" is fixed
        // wording and does not follow the limit of 64 bytes set above.
        QCOMPARE(
            snacks(snack),
            QStringList{
                "⚠️ 3 importé(s), 1 erreur(s) :\ntrop.csv : trop volumineux (max 10 Mo)"});
    }

    // Uses the default limit, with setMaxImportBytes() left alone. The limit is inclusive: a file
    // of exactly kMaxImportBytes is sent, one byte more is refused before any upload.
    void theSizeLimitIsTenMebibytes()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider provider(*f.daemon);
        SandboxScreenState state(provider);
        QSignalSpy snack(&state, &SandboxScreenState::snackRequested);
        m_dialogs->openAnswer = {
            sparse(QStringLiteral("limite.bin"), SandboxScreenState::kMaxImportBytes),
            sparse(QStringLiteral("dessus.bin"), SandboxScreenState::kMaxImportBytes + 1)};
        // A longer wait than in the other tests, because a file of the full size has to be read,
        // encoded and sent.
        TaskWait::result(state._importFiles(), 30000);
        const QList<Json> sent = uploads(f.peer);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(JsonUtil::textOr(sent[0], "filename"), QStringLiteral("limite.bin"));
        QCOMPARE(
            snacks(snack),
            QStringList{
                "⚠️ 1 importé(s), 1 erreur(s) :\ndessus.bin : trop volumineux (max 10 Mo)"});
    }

    void importSummaries_data()
    {
        QTest::addColumn<int>(
            "kind"); // 0 one file, 1 two, 2 offline, 3 only empty files, 4 daemon refuses, 5 cancel
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one file") << 0 << QStringList{"✅ 1 fichier importé dans le sandbox."};
        QTest::newRow("two files") << 1 << QStringList{"✅ 2 fichiers importés dans le sandbox."};
        // Each file gets its own line with its own reason; the failure of the first does not end
        // the import.
        QTest::newRow("offline")
            << 2
            << QStringList{"❌ Échec : a.txt : Daemon non connecté\nb.md : Daemon non connecté"};
        QTest::newRow("nothing sent is no success")
            << 3 << QStringList{"Aucun fichier importé : les fichiers choisis sont vides."};
        QTest::newRow("refused") << 4 << QStringList{"❌ Échec : a.txt : Quota dépassé"};
        QTest::newRow("cancelled") << 5 << QStringList{};
    }
    void importSummaries()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, shown);
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider provider(*f.daemon);
        SandboxScreenState state(provider);
        QSignalSpy snack(&state, &SandboxScreenState::snackRequested);
        const QString a = file(QStringLiteral("a.txt"), "a");
        const QString b = file(QStringLiteral("b.md"), "b");
        const QString empty = file(QStringLiteral("vide.txt"), "");
        // Kinds 0 and 4 choose one file, 3 the same empty file twice, 5 nothing; kinds 1 and 2
        // fall to the last branch and choose both a.txt and b.md.
        m_dialogs->openAnswer = kind == 0 || kind == 4 ? QStringList{a}
                                : kind == 3            ? QStringList{empty, empty}
                                : kind == 5            ? QStringList{}
                                                       : QStringList{a, b};
        // Cut only after the fixture was ready, so the import itself meets the lost connection.
        if (kind == 2)
            f.daemon->disconnect();
        // The peer's error text must reach the user unchanged, behind the name of the file it
        // concerns.
        if (kind == 4)
            f.peer.replyError(QStringLiteral("sandbox.upload_file"),
                              QStringLiteral("Quota dépassé"));
        TaskWait::result(state._importFiles());
        QCOMPARE(snacks(snack), shown);
        QVERIFY(!state.importing());
        // Empty files and a cancelled dialog must not reach the daemon at all; the snack alone
        // would not prove it.
        if (kind == 3 || kind == 5)
            QCOMPARE(uploads(f.peer).size(), 0);
    }

    void organisationMovesTheRootFilesOnly()
    {
        // Takes the name from what follows the last slash: "web/page.pdf" gives "page.pdf".
        // Without a slash lastIndexOf() returns -1, so mid(0) keeps the whole path.
        const auto file = [](const char* path) {
            const QString p = QString::fromUtf8(path);
            return SandboxFile(p.mid(p.lastIndexOf(u'/') + 1), p, 1, 1, QStringLiteral("text"));
        };
        // The last two files are already in folders and stay there, even page.pdf, which at the
        // root would go to documents.
        const QList<SandboxFile> files{file("memory.json"),  file("history_2024.json"),
                                       file("History.json"), file("logo.PNG"),
                                       file("Makefile"),     file("rapport.pdf"),
                                       file("web/page.pdf"), file("images/a.txt")};
        const std::vector<SandboxMove> expected{{"History.json", "données/History.json"},
                                                {"logo.PNG", "images/logo.PNG"},
                                                {"rapport.pdf", "documents/rapport.pdf"}};
        // Comparing vectors also fixes the order: the moves follow the order of the files given.
        QVERIFY(SandboxScreenState::organisationMoves(files) == expected);
    }

    // Kinds 0 to 2 end before the user is asked anything; from 3 on the confirmation is requested,
    // and kind 3 declines it.
    void organiseFlows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("offline") << 0 << "Daemon non connecté.";
        QTest::newRow("nothing at the root") << 1 << "La sandbox est déjà vide ou organisée.";
        QTest::newRow("nothing to move") << 2 << "Aucun fichier à réorganiser.";
        QTest::newRow("cancelled") << 3 << "";
        QTest::newRow("the daemon's message") << 4 << "✅ 1 fichier rangé.";
        QTest::newRow("no message") << 5 << "✅ Réorganisation terminée.";
        QTest::newRow("refused") << 6 << "Erreur : Exception: Réorganisation impossible";
        QTest::newRow("time-out")
            << 7 << "Erreur : TimeoutException: Timeout sur sandbox.reorganize après 30s";
    }
    void organiseFlows()
    {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider provider(*f.daemon);
        SandboxScreenState state(provider);
        QSignalSpy snack(&state, &SandboxScreenState::snackRequested);
        QSignalSpy asked(&state, &SandboxScreenState::organiseConfirmationRequested);
        // One file to move, a.md, and one already in a folder. Kind 1 puts a.md in docs as well,
        // which leaves the root empty.
        Json files = Json::array({{{"name", "a.md"}, {"path", kind == 1 ? "docs/a.md" : "a.md"}},
                                  {{"name", "b.pdf"}, {"path", "docs/b.pdf"}}});
        // Both files are at the root, but neither has a destination folder, which gives a
        // different message from an empty root.
        if (kind == 2)
            files = Json::array({{{"name", "Makefile"}}, {{"name", "memory.json"}}});
        f.peer.replyOk(QStringLiteral("sandbox.list"), Json{{"files", files}});
        // Fills the provider's list first, while still connected: the organisation works on the
        // files already loaded.
        TaskWait::result(provider.loadFiles());
        if (kind == 0)
            f.daemon->disconnect();
        if (kind == 4)
            f.peer.replyOk(QStringLiteral("sandbox.reorganize"),
                           Json{{"message", "1 fichier rangé."}});
        if (kind == 6)
            f.peer.replyError(QStringLiteral("sandbox.reorganize"),
                              QStringLiteral("Réorganisation impossible"));
        // Optional so that only the time-out case shortens its waits; declared at this level, it
        // stays in force until the test ends, past the wait for the task.
        std::optional<ShortReadinessWaits> shortWaits;
        if (kind == 7) {
            f.peer.replyNever(QStringLiteral("sandbox.reorganize"));
            shortWaits.emplace();
        }
        // Counted after the first load, so that the reload following a successful move can be told
        // apart from it.
        const int listsBefore = f.peer.countOf(QStringLiteral("sandbox.list"));

        // The coroutine runs at once as far as its first suspension, so the confirmation request
        // has already been emitted when the next lines look for it, without any wait.
        auto task = state._organise();
        if (kind >= 3) {
            QCOMPARE(asked.size(), 1);
            const QVariantList moves = asked.first().first().toList();
            QCOMPARE(moves.size(), 1);
            QCOMPARE(moves.first().toMap().value("to").toString(),
                     QStringLiteral("documents/a.md"));
            // Resumes the waiting coroutine; without an answer the wait for the task below could
            // not end.
            state.answerOrganise(kind != 3);
        } else {
            QCOMPARE(asked.size(), 0);
        }
        TaskWait::result(std::move(task));
        QCOMPARE(snacks(snack), shown.isEmpty() ? QStringList() : QStringList{shown});
        if (kind == 3)
            QCOMPARE(f.peer.countOf(QStringLiteral("sandbox.reorganize")), 0);
        if (kind == 4 || kind == 5) {
            const Json moves = {
                {"moves", Json::array({{{"from", "a.md"}, {"to", "documents/a.md"}}})}};
            QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.reorganize"))->at("params"),
                          moves);
            // A successful move reloads the list exactly once, with or without a message from the
            // daemon.
            QCOMPARE(f.peer.countOf(QStringLiteral("sandbox.list")), listsBefore + 1);
        }
    }

    // The task is held by the test and outlives the state it was started on. The coroutine must
    // therefore run to its end without touching the destroyed object; finishing cleanly is what is
    // checked, so no comparison follows.
    void aClosedScreenStopsTheOrganisation()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider provider(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.list"),
                       Json{{"files", Json::array({{{"name", "a.md"}}})}});
        TaskWait::result(provider.loadFiles());
        auto state = std::make_unique<SandboxScreenState>(provider);
        QSignalSpy asked(state.get(), &SandboxScreenState::organiseConfirmationRequested);
        auto task = state->_organise();
        QCOMPARE(asked.size(), 1);
        // Lets the coroutine go on to its request, so that the state is destroyed in the middle of
        // it and not while the question is open.
        state->answerOrganise(true);
        state.reset(); // the screen went away while the request runs
        TaskWait::result(std::move(task));
        // One more exchange with the peer, so that anything still queued for the destroyed state
        // would run before the test ends.
        f.roundTrip();
    }
};

QUORVAL_TEST_MAIN(TestSandboxActions)
#include "test_sandbox_actions.moc"
