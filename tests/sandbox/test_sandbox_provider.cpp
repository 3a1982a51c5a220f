/*
 * Checks how sandbox files are parsed and how the holder keeps its list, its error and its count
 * of unseen files in step with the daemon. Most holder tests script the peer's next reply, call a
 * method, wait for its task, then compare the list or the frame the peer received. Pushed files
 * enter either through the peer, which exercises the link, or straight through _handleFileEvent,
 * which takes effect before the call returns. The fixture is declared before the holder, because
 * the holder is built on the fixture's daemon and has to be destroyed first. The notification
 * server is shared by the whole run, so its messages are counted from a baseline.
 */
#include "core/models/sandbox_file.h"
#include "core/models/reply_shape.h"
#include "core/providers/sandbox_provider.h"
#include "core/services/notification_service.h"
#include "settings/holder_fixture.h"
#include "support/notification_test_server.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

// SandboxFile's two wire forms, and SandboxProvider against the daemon test
// peer: the list, pushed files, the count of new ones, every sandbox method
// and its failures, and the account change. Notifications cross a private
// session bus to a recording notification server.
class TestSandboxProvider : public QObject {
    Q_OBJECT
    std::unique_ptr<NotificationTestServer> m_notifications;

    // The name is what follows the last slash: docs/a.pdf gives a.pdf. Without a slash lastIndexOf
    // returns -1, so the cut starts at 0 and the whole path is the name. The icon type is not
    // derived from the path; it stays "text" unless the caller passes another.
    static Json entry(const char* path, qint64 size = 10, qint64 modified = 100,
                      const char* type = "text")
    {
        const QString p = QString::fromUtf8(path);
        return {{"name", toStd(p.mid(p.lastIndexOf(u'/') + 1))},
                {"path", path},
                {"size_bytes", size},
                {"last_modified", modified},
                {"icon_type", type}};
    }
    // Starting from Json::array() keeps "files" a list even when no entry is given, where a
    // default Json would be null.
    static Json files(std::initializer_list<Json> entries)
    {
        Json list = Json::array();
        for (const Json& e : entries)
            list.push_back(e);
        return {{"files", list}};
    }
    static QStringList paths(const SandboxProvider& p)
    {
        QStringList out;
        for (const SandboxFile& f : p.files())
            out << f.path();
        return out;
    }
    // Builds the event as _handleFileEvent takes it. The payload may have any shape, so the tests
    // can also pass a bare string to provoke a refusal.
    static Json pushed(Json payload)
    {
        return {{"event_type", "sandbox.file_changed"}, {"payload", payload}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The recording server has to be registered before the service is initialised, and
        // appFocused is false for the whole run; the push test below counts the notifications that
        // then arrive.
        m_notifications = std::make_unique<NotificationTestServer>();
        QVERIFY(m_notifications->isRegistered());
        TaskWait::result(NotificationService::init());
        NotificationService::appFocused = false;
    }

    // Qt Test runs the slot of the same name without _data once for each row given here, and
    // QFETCH reads the columns by name.
    void readableSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 o";
        QTest::newRow("1023") << qint64(1023) << "1023 o";
        QTest::newRow("1024") << qint64(1024) << "1.0 Ko";
        QTest::newRow("1536") << qint64(1536) << "1.5 Ko";
        QTest::newRow("1075 (1.0498 Ko)") << qint64(1075) << "1.0 Ko";
        // 1075 / 1024 = 1.0498 rounds down to 1.0, while 1076 / 1024 = 1.0508 rounds up to 1.1, so
        // the two rows stand on either side of the rounding step.
        QTest::newRow("1076 (halves up)") << qint64(1076) << "1.1 Ko";
        // The unit is chosen from the byte count before rounding: 1048575 is one byte short of a
        // Mo, so it stays in Ko although 1023.999 is shown as 1024.0.
        QTest::newRow("1048575") << qint64(1048575) << "1024.0 Ko";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 Mo";
        // The largest qint64 is 2^63 - 1; divided by 2^20 it rounds to 2^43 = 8796093022208. Mo is
        // the last unit, so large sizes just get more digits.
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << "8796093022208.0 Mo";
    }
    void readableSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(
            SandboxFile(QStringLiteral("a"), QStringLiteral("a"), bytes, 0, QStringLiteral("text"))
                .readableSize(),
            text);
    }

    // The push column picks the parser. A listed entry brings its own path and icon type; a push
    // has its path taken from the name and its icon type from the extension.
    void wireForms_data()
    {
        QTest::addColumn<bool>("push");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder"); // "-" at the root
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("iconType");
        // Numbers may carry a fraction, which is cut off and not rounded: 2048.9 becomes 2048.
        // Keys the parser does not use, such as "extension", do not make it fail.
        QTest::newRow("full entry")
            << false
            << R"({"name":"mars.pdf","path":"rapports/2025/mars.pdf","size_bytes":2048.9,)"
               R"("last_modified":5.7,"icon_type":"pdf","extension":"pdf","is_deliverable":true})"
            << "mars.pdf"
            << "rapports/2025/mars.pdf"
            << "rapports/2025" << qint64(2048) << "pdf";
        QTest::newRow("no path: the name, at the root") << false << R"({"name":"a.md","path":null})"
                                                        << "a.md"
                                                        << "a.md"
                                                        << "-" << qint64(0) << "text";
        // Only a missing or null path falls back to the name. An empty string is a value of its
        // own and is kept.
        QTest::newRow("empty path stays empty") << false << R"({"name":"a.md","path":""})"
                                                << "a.md"
                                                << ""
                                                << "-" << qint64(0) << "text";
        QTest::newRow("no name") << false << R"({})"
                                 << "fichier"
                                 << "fichier"
                                 << "-" << qint64(0) << "text";
        // The extension is matched without regard to case, while the name and path keep the case
        // they came with.
        QTest::newRow("push: upper-case extension")
            << true << R"({"name":"rapport.PDF","size_bytes":3})"
            << "rapport.PDF"
            << "rapport.PDF"
            << "-" << qint64(3) << "pdf";
        QTest::newRow("push: no dot") << true << R"({"name":"notes"})"
                                      << "notes"
                                      << "notes"
                                      << "-" << qint64(0) << "text";
        // What counts is the part after the last dot, here gz, which has no icon type of its own
        // and falls back to text.
        QTest::newRow("push: last extension") << true << R"({"name":"archive.tar.gz"})"
                                              << "archive.tar.gz"
                                              << "archive.tar.gz"
                                              << "-" << qint64(0) << "text";
        QTest::newRow("push: no keys") << true << R"({})"
                                       << "fichier"
                                       << "fichier"
                                       << "-" << qint64(0) << "text";
        // The slash in the name gives the file a folder, so this push describes the same path as a
        // listed web/app.ts.
        QTest::newRow("push: a path-like name stays one path") << true << R"({"name":"web/app.ts"})"
                                                               << "web/app.ts"
                                                               << "web/app.ts"
                                                               << "web" << qint64(0) << "code";
    }
    void wireForms()
    {
        QFETCH(bool, push);
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(qint64, size);
        QFETCH(QString, iconType);
        const Json object = Json::parse(json.toStdString());
        const SandboxFile f =
            push ? SandboxFile::fromPushEvent(object) : SandboxFile::fromJson(object);
        QCOMPARE(f.name(), name);
        QCOMPARE(f.path(), path);
        // An absent folder is turned into "-" so that it can be told apart from a folder that is
        // present but empty.
        QCOMPARE(f.folder().value_or(QStringLiteral("-")), folder);
        QCOMPARE(f.sizeBytes(), size);
        QCOMPARE(f.iconType(), iconType);
    }

    void wrongTypesAreRefused_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("pushToo"); // a push reads no path
        QTest::newRow("size as text") << R"({"name":"a","size_bytes":"12"})" << true;
        QTest::newRow("name as number") << R"({"name":3})" << true;
        QTest::newRow("time as boolean") << R"({"name":"a","last_modified":true})" << true;
        QTest::newRow("path as list") << R"({"name":"a","path":[]})" << false;
        // The type is right here and the value is not: a size below zero is refused, not clamped
        // to 0.
        QTest::newRow("negative size") << R"({"name":"a","size_bytes":-5})" << true;
        // 1e300 is valid JSON but far beyond the range of qint64, and C++ leaves such a conversion
        // undefined, so the value must be refused before it is converted.
        QTest::newRow("time beyond any date") << R"({"name":"a","last_modified":1e300})" << true;
    }
    void wrongTypesAreRefused()
    {
        QFETCH(QString, json);
        QFETCH(bool, pushToo);
        // Each row is well-formed JSON, so parsing succeeds and the exception expected below can
        // only come from reading the fields.
        const Json object = Json::parse(json.toStdString());
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, SandboxFile::fromJson(object));
        if (pushToo)
            QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, SandboxFile::fromPushEvent(object));
    }

    void aLoadReplacesTheListInTheDaemonsOrder()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        QVERIFY(!p.hasFiles());
        Json reply = files({entry("b.md"), entry("docs/a.pdf")});
        // An element that is not an object is skipped, and the entries before and after it keep
        // their order. Compare the failed loads below, where an object with a field of the wrong
        // type rejects the whole reply.
        reply["files"].push_back("not an object");
        reply["files"].push_back(entry("c.txt"));
        // The delay keeps the reply back long enough for isLoading() to be seen as true while the
        // request is under way.
        f.peer.replyOk(QStringLiteral("sandbox.list"), reply, 50);

        QList<bool> loading;
        // Records the loading state at each change signal. The expected {true, false} means one
        // signal at the start and one at the end, so listeners never see the new list while the
        // flag is still set. It is compared before the second load adds to it.
        connect(&p, &SandboxProvider::changed, [&] { loading << p.isLoading(); });
        auto task = p.loadFiles();
        QVERIFY(p.isLoading());
        TaskWait::result(std::move(task));
        QCOMPARE(paths(p), (QStringList{"b.md", "docs/a.pdf", "c.txt"}));
        QCOMPARE(loading, (QList<bool>{true, false}));
        QVERIFY(!p.hasError());
        // The request carries an empty object as its params, not null.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.list"))->at("params"), Json::object());

        // A reply without "files" empties the list.
        f.peer.replyOk(QStringLiteral("sandbox.list"), Json::object());
        TaskWait::result(p.loadFiles());
        QVERIFY(!p.hasFiles());
    }

    void aFailedLoadKeepsTheListAndItsMessage_data()
    {
        QTest::addColumn<int>(
            "kind"); // 0 error reply, 1 error without message, 2 time-out, 3-5 malformed
        QTest::addColumn<QString>("message");
        // The three malformed replies differ in where they go wrong, but the user sees one message
        // that names just the method.
        const QString malformed = QStringLiteral("Réponse invalide du daemon pour sandbox.list");
        QTest::newRow("daemon error") << 0 << "Sandbox indisponible";
        QTest::newRow("error without message") << 1 << "Erreur inconnue du daemon";
        QTest::newRow("time-out") << 2 << "Timeout sur sandbox.list après 60s";
        QTest::newRow("files not a list") << 3 << malformed;
        QTest::newRow("a size as text") << 4 << malformed;
        QTest::newRow("result not an object") << 5 << malformed;
    }
    void aFailedLoadKeepsTheListAndItsMessage()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        // Gives the holder a list to lose. Without this first load, an empty list after the
        // failure would prove nothing.
        f.peer.replyOk(QStringLiteral("sandbox.list"), files({entry("kept.md")}));
        TaskWait::result(p.loadFiles());

        const QString method = QStringLiteral("sandbox.list");
        // Declared outside the switch so that the shortened waits last until the end of the test.
        // Inside the case they would have ended before reload() starts. Being optional, they apply
        // to the time-out row alone.
        std::optional<ShortReadinessWaits> shortWaits;
        switch (kind) {
        case 0:
            f.peer.replyError(method, QStringLiteral("Sandbox indisponible"));
            break;
        case 1:
            f.peer.replyError(method, std::nullopt);
            break;
        case 2:
            f.peer.replyNever(method);
            shortWaits.emplace();
            break;
        case 3:
            f.peer.replyOk(method, Json{{"files", "x"}});
            break;
        case 4:
            // A single bad entry fails the load as a whole; nothing of the reply reaches the list.
            f.peer.replyOk(method, files({Json{{"name", "a"}, {"size_bytes", "12"}}}));
            break;
        case 5:
            // Builds the reply by hand because the result itself has to be a string here. It
            // repeats the request's id so that the reply can be matched to its request.
            f.peer.setHandler(method, [](const Json& r) -> std::optional<Json> {
                return Json{{"id", r["id"]}, {"status", "ok"}, {"result", "x"}};
            });
            break;
        }
        // A load nobody waits for must not let the failure escape either.
        p.reload();
        // The limit of 10 s is far below the 60 s named in the message, so the time-out row passes
        // only with the shortened waits. The text still names the full time.
        QVERIFY(QTest::qWaitFor([&] { return !p.isLoading(); }, 10000));
        QCOMPARE(p.error().value_or(QString()), message);
        QCOMPARE(paths(p), QStringList{"kept.md"});
    }

    void offlineLoadSendsNothing()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.list"), files({entry("kept.md")}));
        TaskWait::result(p.loadFiles());
        f.daemon->disconnect();
        // Counted after the disconnection and compared after the load: an unchanged number shows
        // that the load ended before anything was sent. The task completes normally, and the
        // failure is found in error().
        const int before = f.peer.countOf(QStringLiteral("sandbox.list"));
        TaskWait::result(p.loadFiles());
        QCOMPARE(p.error().value_or(QString()), QStringLiteral("Daemon non connecté."));
        QCOMPARE(paths(p), QStringList{"kept.md"});
        QVERIFY(!p.isLoading());
        QCOMPARE(f.peer.countOf(QStringLiteral("sandbox.list")), before);
    }

    void pushedFilesAreMatchedByPath()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.list"),
                       files({entry("web/index.html", 10, 300), entry("notes.txt", 10, 200)}));
        TaskWait::result(p.loadFiles());
        // The server keeps what earlier tests caused, so the checks below count from this number.
        const int shown = m_notifications->received().size();

        // The same name at the root is another file than web/index.html.
        f.peer.pushEvent(QStringLiteral("sandbox.file_changed"),
                         Json{{"name", "index.html"}, {"size_bytes", 5}, {"last_modified", 250}});
        // Pushed files are placed by time, newest first: 250 falls between 300 and 200, so
        // index.html lands in the middle. It is a new path, so it also raises the count and sends
        // a notification.
        QVERIFY(QTest::qWaitFor([&] { return p.unseenCount() == 1; }));
        QCOMPARE(paths(p), (QStringList{"web/index.html", "index.html", "notes.txt"}));
        QCOMPARE(p.files()[1].iconType(), QStringLiteral("html"));
        QVERIFY(QTest::qWaitFor([&] { return m_notifications->received().size() == shown + 1; }));
        QCOMPARE(m_notifications->received().last().summary,
                 QStringLiteral("QUORVAL · Fichier créé 📄"));
        QCOMPARE(m_notifications->received().last().body, QStringLiteral("index.html"));

        // A change of a listed file replaces it in place and moves it by time.
        p._handleFileEvent(
            pushed({{"name", "notes.txt"}, {"size_bytes", 99}, {"last_modified", 400}}));
        // Time 400 is now the newest and brings notes.txt from last to first. Its path was already
        // listed, so the entry is not doubled and the unseen count stays at 1.
        QCOMPARE(paths(p), (QStringList{"notes.txt", "web/index.html", "index.html"}));
        QCOMPARE(p.files()[0].sizeBytes(), qint64(99));
        QCOMPARE(p.unseenCount(), 1);

        // Two new files: the newer first.
        p._handleFileEvent(pushed({{"name", "a.csv"}, {"last_modified", 500}}));
        p._handleFileEvent(pushed({{"name", "b.csv"}, {"last_modified", 600}}));
        QCOMPARE(paths(p).mid(0, 2), (QStringList{"b.csv", "a.csv"}));
        QCOMPARE(p.unseenCount(), 3);
        // Gives late notifications time to arrive before they are counted. Three are expected, for
        // index.html, a.csv and b.csv; the change to notes.txt sends none.
        f.roundTrip();
        QCOMPARE(m_notifications->received().size(), shown + 3);
        p.markAllSeen();
        QCOMPARE(p.unseenCount(), 0);

        // Other events, and a payload of the wrong shape, change nothing.
        const QStringList before = paths(p);
        p._handleFileEvent(Json{{"event_type", "tool.done"}, {"payload", {{"name", "x"}}}});
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error, p._handleFileEvent(pushed("x")));
        // The name is usable but the size is text. The exception has to come before the list or
        // the count is touched, as the two comparisons below check.
        QVERIFY_THROWS_EXCEPTION(ReplyShape::Error,
                                 p._handleFileEvent(pushed({{"name", "y"}, {"size_bytes", "1"}})));
        QCOMPARE(paths(p), before);
        QCOMPARE(p.unseenCount(), 0);
    }

    void aMalformedPushThroughTheLinkIsLoggedAndDropped()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        // Must exist before the events are pushed, or the logged error could be missed.
        LogCapture log;
        f.peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", 12}});
        // A good event follows the bad one. Its arrival shows that the link went on working, and
        // it gives the test something to wait for. A direct call to _handleFileEvent throws on
        // such a payload; through the link the error ends in the log.
        f.peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", "ok.md"}});
        QVERIFY(QTest::qWaitFor([&] { return p.unseenCount() == 1; }));
        QCOMPARE(paths(p), QStringList{"ok.md"});
        QVERIFY(log.contains(QStringLiteral("Erreur parsing")));
    }

    void aLoadUnderWayWhenAFileArrivesSetsTheList()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.list"), files({entry("a.md"), entry("new.md")}),
                       100);
        auto task = p.loadFiles();
        // Arrives while the reply is still held back, so for a moment the pushed file is the whole
        // list.
        p._handleFileEvent(pushed({{"name", "new.md"}}));
        QCOMPARE(paths(p), QStringList{"new.md"});
        TaskWait::result(std::move(task));
        // The reply replaces the list and is not merged into it: new.md appears once, in the
        // daemon's order. The unseen count belongs to the push and survives the load.
        QCOMPARE(paths(p), (QStringList{"a.md", "new.md"}));
        QCOMPARE(p.unseenCount(), 1);
    }

    void signOutAndAnotherAccountClearTheFiles()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.list"), files({entry("a.md")}));
        TaskWait::result(p.loadFiles());
        p._handleFileEvent(pushed({{"name", "b.md"}}));
        QCOMPARE(p.unseenCount(), 1);

        // A token renewal of the same account keeps them.
        f.identity.changeToken(QStringLiteral("token-2"));
        QCOMPARE(p.files().size(), 2);

        // A load answered after the account changed belongs to the old one.
        f.peer.replyOk(QStringLiteral("sandbox.list"), files({entry("old.md")}), 200);
        auto task = p.loadFiles();
        f.identity.signIn(QStringLiteral("uid-2"));
        QVERIFY(!p.hasFiles());
        QCOMPARE(p.unseenCount(), 0);
        TaskWait::result(std::move(task));
        // The late answer is dropped, so old.md never reaches the new account's list. The loading
        // flag must still be cleared, or the holder would seem to load for good.
        QVERIFY(!p.hasFiles());
        QVERIFY(!p.isLoading());

        // Puts a file and an unseen count in place again, so that signing out, done here with an
        // empty uid, has something to clear.
        p._handleFileEvent(pushed({{"name", "c.md"}}));
        f.identity.signIn(QString());
        QVERIFY(!p.hasFiles());
        QCOMPARE(p.unseenCount(), 0);
    }

    void deleteRemovesEveryEntryOfThePath()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        // The same path is listed twice on purpose: one deletion must take out both entries and
        // leave y.md alone.
        f.peer.replyOk(QStringLiteral("sandbox.list"),
                       files({entry("d/x.md"), entry("y.md"), entry("d/x.md")}));
        TaskWait::result(p.loadFiles());

        QVERIFY(TaskWait::result(p.deleteFile(QStringLiteral("d/x.md"))));
        QCOMPARE(paths(p), QStringList{"y.md"});
        // The key is "name", but its value is the full path with its folder.
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.delete_file"))->at("params"),
                      (Json{{"name", "d/x.md"}}));

        f.peer.replyError(QStringLiteral("sandbox.delete_file"), QStringLiteral("refusé"));
        // A refusal comes back as false and not as an exception, and the entry stays because the
        // daemon still has the file.
        QVERIFY(!TaskWait::result(p.deleteFile(QStringLiteral("y.md"))));
        QCOMPARE(paths(p), QStringList{"y.md"});

        f.daemon->disconnect();
        // The count must not move: when disconnected, the deletion gives false without sending a
        // request.
        const int sent = f.peer.countOf(QStringLiteral("sandbox.delete_file"));
        QVERIFY(!TaskWait::result(p.deleteFile(QStringLiteral("y.md"))));
        QCOMPARE(f.peer.countOf(QStringLiteral("sandbox.delete_file")), sent);
    }

    void openPassesFailuresOn()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        // failureText gives an empty string when the task succeeds. Unlike deleteFile, openFile
        // has no result to report a failure with, so the refusal and the lost connection below
        // reach the caller as exceptions.
        QCOMPARE(TaskWait::failureText(p.openFile(QStringLiteral("web/index.html"))), QString());
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.open_file"))->at("params"),
                      (Json{{"name", "web/index.html"}}));
        f.peer.replyError(QStringLiteral("sandbox.open_file"), QStringLiteral("Aucun programme"));
        QCOMPARE(TaskWait::failureText(p.openFile(QStringLiteral("a"))),
                 QStringLiteral("Exception: Aucun programme"));
        f.daemon->disconnect();
        QCOMPARE(TaskWait::failureText(p.openFile(QStringLiteral("a"))),
                 QStringLiteral("Exception: Daemon non connecté."));
    }

    // The keys are tried in the order content_b64, content, text, and the first usable one wins;
    // the others are not copied into the result.
    void readTakesTheFirstContentKey_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("base64");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("base64") << R"({"content_b64":"aMOpIQ==","content":"ignoré"})"
                                << "aMOpIQ=="
                                << "" << QByteArray("hé!");
        // An empty content_b64 counts as absent, so the search goes on to "content", which wins
        // over "text".
        QTest::newRow("empty base64: content") << R"({"content_b64":"","content":"é","text":"t"})"
                                               << ""
                                               << "é" << QByteArray("é");
        QTest::newRow("text") << R"({"text":"t"})"
                              << ""
                              << "t" << QByteArray("t");
        // A reply without content is an empty file, not a failure.
        QTest::newRow("neither") << R"({})"
                                 << ""
                                 << "" << QByteArray();
    }
    void readTakesTheFirstContentKey()
    {
        QFETCH(QString, result);
        QFETCH(QString, base64);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.read_file"), Json::parse(result.toStdString()));
        const SandboxFileContent c = TaskWait::result(
            p.readFile(QStringLiteral("d/a.md"), SandboxProvider::kPreviewReadTimeout));
        QCOMPARE(c.base64, base64);
        QCOMPARE(c.text, text);
        // bytes() decodes the base64 when there is some and otherwise gives the text as UTF-8, so
        // callers need not know which form the daemon sent.
        QCOMPARE(c.bytes(), bytes);
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.read_file"))->at("params"),
                      (Json{{"path", "d/a.md"}}));
    }

    void readFailures()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        f.peer.replyOk(QStringLiteral("sandbox.read_file"), Json{{"content", 3}});
        QCOMPARE(TaskWait::failureText(
                     p.readFile(QStringLiteral("a"), SandboxProvider::kPreviewReadTimeout)),
                 QStringLiteral("Exception: Réponse invalide du daemon pour sandbox.read_file"));
        SandboxFileContent bad;
        bad.base64 = QStringLiteral("pas du base64 !");
        // Spaces and the exclamation mark are outside the base64 alphabet. Decoding happens in
        // bytes(), not when the content is set, so this is where a caller has to expect the
        // exception.
        QVERIFY_THROWS_EXCEPTION(RequestError, bad.bytes());
        f.peer.replyNever(QStringLiteral("sandbox.read_file"));
        // Without the shortened waits this read would take its full 15 s. The message still names
        // 15, and its prefix TimeoutException sets it apart from the plain Exception of other
        // failures.
        ShortReadinessWaits shortWaits;
        QCOMPARE(TaskWait::failureText(
                     p.readFile(QStringLiteral("a"), SandboxProvider::kPreviewReadTimeout)),
                 QStringLiteral("TimeoutException: Timeout sur sandbox.read_file après 15s"));
    }

    void uploadAndReorganizeSendTheirParams()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SandboxProvider p(*f.daemon);
        TaskWait::result(p.uploadFile(QStringLiteral("é.txt"), QStringLiteral("bonjour"),
                                      QStringLiteral("text"), SandboxProvider::kUploadTimeout));
        // Takes the frame as raw text, since comparing parsed objects would hide two things
        // checked here: the order of the keys and the é sent as it is, not as an escape. The index
        // of the method's first call picks the matching frame.
        const QString frame =
            f.peer.frames()[f.peer.methods().indexOf(QStringLiteral("sandbox.upload_file"))];
        QVERIFY2(frame.contains(QStringLiteral(
                     R"("params":{"filename":"é.txt","content":"bonjour","encoding":"text"})")),
                 qPrintable(frame));

        // No reply with a message was set, so the holder supplies its own closing text. The
        // daemon's message, when there is one, is passed on unchanged, as the next call shows.
        QCOMPARE(TaskWait::result(
                     p.reorganize({{QStringLiteral("a.md"), QStringLiteral("documents/a.md")}})),
                 QStringLiteral("Réorganisation terminée."));
        const Json moves = {{"moves", Json::array({{{"from", "a.md"}, {"to", "documents/a.md"}}})}};
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("sandbox.reorganize"))->at("params"), moves);
        f.peer.replyOk(QStringLiteral("sandbox.reorganize"),
                       Json{{"message", "2 fichiers rangés."}});
        // An empty list of moves is still sent; the daemon's message comes back as the result.
        QCOMPARE(TaskWait::result(p.reorganize({})), QStringLiteral("2 fichiers rangés."));
        f.peer.replyError(QStringLiteral("sandbox.reorganize"), QStringLiteral("occupé"));
        QCOMPARE(TaskWait::failureText(p.reorganize({})), QStringLiteral("Exception: occupé"));
    }

    void theLinkStopsCallingADestroyedHolder()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        {
            // The inner scope ends the holder while the daemon link lives on. The constructor sets
            // the link's callback and the destructor must clear it, or the next event would call
            // into a destroyed object.
            SandboxProvider p(*f.daemon);
            QVERIFY(bool(f.daemon->onSandboxFileEvent));
        }
        QVERIFY(!f.daemon->onSandboxFileEvent);
        f.peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", "x"}});
        // Waits until the link has dealt with the pushed event; otherwise the test could end
        // before a stale callback had the chance to run.
        f.roundTrip();
    }
};

QUORVAL_TEST_MAIN(TestSandboxProvider)
#include "test_sandbox_provider.moc"
