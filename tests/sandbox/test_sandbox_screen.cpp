/*
 * Drives the sandbox screen in an offscreen window as a user would, while a test peer plays the
 * daemon on the other end. init() builds the link, then the records on its peer, then installs
 * scripted file dialogs, and cleanup() takes them down again. A test puts records or scripted
 * replies on the peer first, because opening the screen already requests the list, and then calls
 * openScreen(). From there it finds items by object name, clicks them, and checks the texts shown,
 * the snack bar, the files written and the requests the peer received. Since replies arrive
 * asynchronously, results are polled for rather than read straight after a click.
 */
#include "core/platform/desktop_file_dialogs.h"
#include "core/providers/sandbox_provider.h"
#include "sample_files.h"
#include "sandbox_records.h"
#include "scripted_dialogs.h"
#include "support/json_compare.h"
#include "support/qml_find.h"
#include "support/registry_link.h"
#include "support/task_wait.h"
#include "support/test_main.h"
#include "ui/quick_file_dialogs.h"
#include "ui/screens/sandbox/sandbox_explorer_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// The QML plugin is linked statically, so nothing loads it at run time; without this reference the
// module's types would not be registered.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// The sandbox screen offscreen, on the registry's holders and the
// development daemon's sandbox records served by the test peer: the
// explorer, the previews, open, save to disk and delete.
class TestSandboxScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Built on m_link->peer, so it must not outlive m_link. The declaration order gives that too:
    // members are destroyed in reverse, the view first and the link last.
    std::unique_ptr<SandboxRecords> m_records;
    std::unique_ptr<QQuickView> m_view;
    // Not owned: init() hands the object to FileDialogs::setInstance(). Use it only while that
    // instance is installed, which ends when a test installs other dialogs.
    ScriptedDialogs* m_dialogs = nullptr;

    // Searches the whole window when from is null. Names such as deleteButton repeat in each
    // file's row, so pass the row as from to reach the right one. Hidden items do not match.
    QQuickItem* find(const QString& name, QQuickItem* from = nullptr) const
    {
        return QmlFind::item(from ? from : m_view->contentItem(), name,
                             QmlFind::Visibility::VisibleOnly);
    }
    // Polls for up to 5 seconds, so it can directly follow an action whose effect comes later. A
    // missing item ends the whole test program through qFatal: QVERIFY cannot be used here, since
    // it returns without a value. To check that something may be absent, use find().
    QQuickItem* need(const QString& name, QQuickItem* from = nullptr) const
    {
        QQuickItem* item = nullptr;
        QTest::qWaitFor([&] { return (item = find(name, from)) != nullptr; }, 5000);
        if (!item)
            qFatal("no visible item %s", qPrintable(name));
        return item;
    }
    // Waits for the item, not for its text: the property is read once, as soon as the item is
    // visible. For a text that changes later, poll as waitSnack() does.
    QString text(const QString& name, QQuickItem* from = nullptr) const
    {
        return need(name, from)->property("text").toString();
    }
    // Invokes clicked directly, without a mouse event, so it works even for a row scrolled out of
    // the window. The item needs a clicked signal or method that can be called without arguments.
    void click(const QString& name, QQuickItem* from = nullptr)
    {
        QMetaObject::invokeMethod(need(name, from), "clicked");
    }
    // Sends a real press and release to the centre of the item, converted to window coordinates.
    // Unlike click() it goes through hit testing, so the item must lie inside the window with
    // nothing covering it.
    void mouseClick(QQuickItem* item)
    {
        QTest::mouseClick(
            m_view.get(), Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Empty both when no snack bar is visible and when its text is empty.
    QString snackText() const
    {
        QQuickItem* bar = find(QStringLiteral("snackBarText"));
        return bar ? bar->property("text").toString() : QString();
    }
    // Waits for the exact text and returns the outcome instead of asserting, so that a caller's
    // QVERIFY stops the test itself. On failure the warning gives the text actually shown.
    bool waitSnack(const QString& expected)
    {
        const bool ok = QTest::qWaitFor([&] { return snackText() == expected; }, 5000);
        if (!ok)
            qWarning("snack bar shows \"%s\", not \"%s\"", qPrintable(snackText()),
                     qPrintable(expected));
        return ok;
    }
    // The titles come in the order of the item tree, not sorted by their position on screen.
    QStringList folderTitles() const
    {
        QStringList titles;
        collect(m_view->contentItem(), QStringLiteral("folderTitle"), titles);
        return titles;
    }
    static void collect(QQuickItem* item, const QString& name, QStringList& out)
    {
        // A hidden item ends the descent, since its children are not visible either.
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            out << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            collect(child, name, out);
    }
    // Call it after the records and scripted replies are in place. The QVERIFY and QCOMPARE calls
    // in here return from this helper only; the calling test goes on to its next line after a
    // failure.
    void openScreen()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Must come before setSource(): the imports of the screen are resolved while it loads, and
        // the modules are looked up in the resources.
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->resize(900, 700);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Quorval/screens/sandbox/SandboxScreen.qml")));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Waits until the list request has an outcome: files, no files, or an error. A test that
        // withholds the list reply from the start would therefore fail here.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return find(QStringLiteral("sandboxExplorer")) ||
                       find(QStringLiteral("sandboxEmpty")) || find(QStringLiteral("sandboxError"));
            },
            5000));
    }
    // Expects the explorer to be showing. It returns once the loading state is gone, whether
    // content, a message or an error took its place, so it does not suit a test that holds the
    // reply back.
    void openPreview(const QString& path)
    {
        click(QStringLiteral("previewButton"), need(QStringLiteral("file_") + path));
        need(QStringLiteral("previewScreen"));
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("previewLoading")); }, 5000));
    }

private Q_SLOTS:
    // Runs before each test function and again for each data row, so no row sees the records or
    // scripts of another.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_records = std::make_unique<SandboxRecords>(m_link->peer, false);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The raw pointer is taken before the move, which leaves dialogs empty.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }
    void cleanup()
    {
        // The view goes first, while the link and the records its screen works with still exist.
        // The records then go before the link whose peer they use.
        m_view.reset();
        FileDialogs::setInstance(nullptr);
        m_records.reset();
        m_link.reset();
    }

    // The files are put in the reverse of the expected order (root, images, Archives), so a screen
    // that kept the order of arrival would fail.
    void foldersComeInCodeOrderWithTheRootLast()
    {
        m_records->put(QStringLiteral("rapport.md"), "# R", 100);
        m_records->put(QStringLiteral("images/logo.png"), SampleFiles::png(8, 8), 200);
        m_records->put(QStringLiteral("Archives/2023/a.pdf"), "%PDF", 300);
        m_records->put(QStringLiteral("Archives/2023/b.pdf"), "%PDF", 400);
        // A file announced before the screen opened counts as seen once it is.
        SandboxProvider& sandbox = HolderRegistry::instance().sandbox();
        m_link->peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", "x.md"}});
        // The event crosses the link asynchronously. Without this wait the screen could open
        // first, and the count of 0 checked afterwards would prove nothing about opening.
        QVERIFY(QTest::qWaitFor([&] { return sandbox.unseenCount() == 1; }));
        openScreen();
        QCOMPARE(sandbox.unseenCount(), 0);
        QCOMPARE(folderTitles(), (QStringList{"Archives/2023", "images", "Racine"}));
        QCOMPARE(text(QStringLiteral("folderCount"), need(QStringLiteral("folder_Archives/2023"))),
                 QStringLiteral("2 fichiers"));
        QCOMPARE(text(QStringLiteral("folderCount"), need(QStringLiteral("folder_images"))),
                 QStringLiteral("1 fichier"));
        QCOMPARE(SandboxExplorerModel::_folderColor(QStringLiteral("Archives/2023")),
                 QColor(0xFF, 0xC1, 0x07));
        QCOMPARE(text(QStringLiteral("fileName"), need(QStringLiteral("file_images/logo.png"))),
                 QStringLiteral("logo.png"));
        // Formatted in local time like the expected text on screen, so the test does not depend on
        // the time zone of the machine.
        const QString when =
            QDateTime::fromSecsSinceEpoch(200).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // The size text comes from SandboxFile::readableSizeOf, so this checks how the line is put
        // together, not how a size is formatted.
        QCOMPARE(text(QStringLiteral("fileDetails"), need(QStringLiteral("file_images/logo.png"))),
                 when + QStringLiteral(" · ") +
                     SandboxFile::readableSizeOf(SampleFiles::png(8, 8).size()));

        // A section closes and opens again; a pushed file shows up in its place.
        click(QStringLiteral("folder_Archives/2023"));
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("file_Archives/2023/a.pdf")); }));
        click(QStringLiteral("folder_Archives/2023"));
        need(QStringLiteral("file_Archives/2023/a.pdf"));
        // neuf.csv is not put in m_records; the event alone announces it.
        m_link->peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", "neuf.csv"}});
        need(QStringLiteral("file_neuf.csv"));
        // Opening the screen had set the count to 0, so this 1 is the file just pushed: an open
        // screen does not mark later arrivals as seen.
        QCOMPARE(sandbox.unseenCount(), 1);

        // Only folders: no root section.
        m_records = std::make_unique<SandboxRecords>(m_link->peer, false);
        // The records were just replaced by an empty set, so after the refresh this file is the
        // whole list. In such an assignment the new object is constructed before the old one is
        // destroyed, and both share the peer for that moment.
        m_records->put(QStringLiteral("web/index.html"), "<p>x</p>", 1);
        click(QStringLiteral("refreshButton"));
        QVERIFY(QTest::qWaitFor([&] { return folderTitles() == QStringList{"web"}; }));
    }

    // Takes one screen through its states in turn: error, empty after a retry, then loading. Each
    // step starts from the state the previous one left.
    void theBodyFollowsTheHolder()
    {
        // Scripted before openScreen(), because the first list request goes out as the screen
        // opens.
        m_link->peer.replyError(QStringLiteral("sandbox.list"),
                                QStringLiteral("Sandbox verrouillée"));
        openScreen();
        QVERIFY(QTest::qWaitFor([&] { return find(QStringLiteral("sandboxError")); }));
        QCOMPARE(text(QStringLiteral("sandboxErrorText")), QStringLiteral("Sandbox verrouillée"));
        m_link->peer.clearScripts();
        // The scripted error is cleared first and a fresh, empty set of records put on the peer,
        // both before the retry asks again.
        m_records = std::make_unique<SandboxRecords>(m_link->peer, false);
        click(QStringLiteral("retryButton"));
        need(QStringLiteral("sandboxEmpty"));

        // While the list reloads, the progress replaces the whole explorer.
        m_records->put(QStringLiteral("a.md"), "a", 1);
        // Returning nullopt sends no reply, so the request stays pending and the loading state
        // holds for as long as the checks need.
        m_link->peer.setHandler(QStringLiteral("sandbox.list"),
                                [](const Json&) { return std::nullopt; });
        click(QStringLiteral("refreshButton"));
        need(QStringLiteral("sandboxLoading"));
        QVERIFY(!find(QStringLiteral("sandboxExplorer")) && !find(QStringLiteral("sandboxEmpty")));
    }

    // Each row gives a file and the item expected to show it. The extension and the bytes both
    // matter: a .png that does not decode ends in a message, and an empty text file gives a
    // message instead of a blank page.
    void previews_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");   // the item that shows the content
        QTest::addColumn<QString>("content"); // its text ("" when not a text)
        // Irregular spacing on purpose: a preview that parsed and rewrote the JSON would show a
        // different text.
        const QByteArray json = "{\n   \"a\":  1,\"b\" :[2]\n}";
        QTest::newRow("text") << "notes.txt" << QByteArray("Réunion\n- chêne")
                              << "previewTextContent"
                              << "Réunion\n- chêne";
        QTest::newRow("JSON unchanged")
            << "données/c.json" << json << "previewTextContent" << QString::fromUtf8(json);
        QTest::newRow("empty") << "vide.txt" << QByteArray() << "previewMessageText"
                               << "Fichier vide.";
        QTest::newRow("a spreadsheet has no preview")
            << "données/s.xlsx" << SampleFiles::xlsx({{"a"}}) << "previewMessageText"
            << "Aucun aperçu disponible pour ce type de fichier.";
        QTest::newRow("a picture") << "images/p.png" << SampleFiles::png(40, 20) << "previewPicture"
                                   << "";
        QTest::newRow("bytes that are no picture")
            << "images/faux.png" << QByteArray("pas une image") << "previewMessageText"
            << "⚠️ Impossible d'afficher cette image.";
        // The separator inside quotes shows that the text is passed through as it is, with no
        // splitting into columns.
        QTest::newRow("CSV as its text")
            << "données/clients.csv" << QByteArray("Nom;Ville\n\"Dupont; Marie\";Lyon\n")
            << "previewTextContent"
            << "Nom;Ville\n\"Dupont; Marie\";Lyon\n";
    }
    void previews()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QFETCH(QString, content);
        m_records->put(path, bytes, 1);
        openScreen();
        openPreview(path);
        QQuickItem* item = need(shown);
        // An empty content column marks a row whose item shows no text, so there is nothing to
        // compare.
        if (!content.isEmpty())
            QCOMPARE(item->property("text").toString(), content);
        if (shown == QLatin1String("previewPicture")) {
            // A picture may finish loading after its item appears, and its implicit width is known
            // only then. The 40 checked next is the first size given to SampleFiles::png.
            QVERIFY(QTest::qWaitFor(
                [&] { return item->property("status").toInt() == 1; })); // Image.Ready
            QCOMPARE(item->property("implicitWidth").toInt(), 40);
        }
        // The screen gets the name without its folder: "données/c.json" gives "c.json". For
        // "notes.txt" lastIndexOf returns -1, so mid(0) keeps the whole name.
        QCOMPARE(need(QStringLiteral("previewScreen"))
                     ->property("file")
                     .toMap()
                     .value("name")
                     .toString(),
                 path.mid(path.lastIndexOf(u'/') + 1));
        click(QStringLiteral("backButton"));
        need(QStringLiteral("sandboxExplorer"));
    }

    void previewOfUnusualReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        // With neither content nor content_b64 the file counts as empty, even though its name says
        // picture.
        QTest::newRow("neither content key") << R"({})"
                                             << "Fichier vide.";
        // Base64 that cannot be decoded has its own message, different from the one for decoded
        // bytes that are no picture in previews_data().
        QTest::newRow("invalid base64 of a picture")
            << R"({"content_b64":"@@@"})"
            << "⚠️ Image corrompue ou format non supporté.";
    }
    void previewOfUnusualReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        // The record is needed for the row to appear in the list; its bytes play no part, because
        // the scripted reply answers the read.
        m_records->put(QStringLiteral("images/x.png"), "x", 1);
        m_link->peer.replyOk(QStringLiteral("sandbox.read_file"), Json::parse(reply.toStdString()));
        openScreen();
        openPreview(QStringLiteral("images/x.png"));
        QCOMPARE(text(QStringLiteral("previewMessageText")), shown);
    }

    // The error is scripted for the read alone, so the list still loads from the records. Clearing
    // the scripts and setting up new records before the retry lets the second read succeed.
    void aFailedPreviewOffersToRetry()
    {
        m_records->put(QStringLiteral("a.md"), "# Titre\n\nTexte **gras**", 1);
        m_link->peer.replyError(QStringLiteral("sandbox.read_file"),
                                QStringLiteral("Lecture refusée"));
        openScreen();
        openPreview(QStringLiteral("a.md"));
        QCOMPARE(text(QStringLiteral("previewErrorText")), QStringLiteral("Lecture refusée"));
        m_link->peer.clearScripts();
        m_records = std::make_unique<SandboxRecords>(m_link->peer, false);
        m_records->put(QStringLiteral("a.md"), "# Titre\n\nTexte **gras**", 1);
        click(QStringLiteral("previewRetry"));
        QVERIFY(QTest::qWaitFor([&] {
            QQuickItem* shown = find(QStringLiteral("previewMarkdownContent"));
            return shown && shown->isVisible();
        }));
        // One failed read and one from the retry. The count spans clearScripts(), and a third
        // request would mean that the screen read the file again by itself.
        QVERIFY(m_link->peer.countOf(QStringLiteral("sandbox.read_file")) == 2);
    }

    void leavingThePreviewBeforeTheReplyShowsNothing()
    {
        m_records->put(QStringLiteral("a.txt"), "a", 1);
        std::optional<Json> held;
        // Keeps the request and answers nothing, so the test decides when the reply arrives.
        m_link->peer.setHandler(QStringLiteral("sandbox.read_file"), [&](const Json& r) {
            held = r;
            return std::optional<Json>();
        });
        openScreen();
        // openPreview() cannot be used here: it waits for the loading state to end, which this
        // test prevents.
        click(QStringLiteral("previewButton"), need(QStringLiteral("file_a.txt")));
        need(QStringLiteral("previewLoading"));
        // The request must have reached the peer before the preview is left; otherwise held would
        // still be empty when it is dereferenced for the answer.
        QVERIFY(QTest::qWaitFor([&] { return held.has_value(); }));
        click(QStringLiteral("backButton"));
        need(QStringLiteral("sandboxExplorer"));
        m_link->peer.answer(*held, DaemonPeer::okReply(*held, Json{{"content", "tard"}}));
        m_link->peer.sendPing(); // a frame after the reply: the reply has been handled
        // Lets events still queued run before the checks. They expect that nothing appears, which
        // cannot be polled for, since such a condition is true from the start.
        QTest::qWait(0);
        QVERIFY(!find(QStringLiteral("previewScreen")));
        QCOMPARE(snackText(), QString());
    }

    void downloadSavesAPlainNameWhereTheUserChose()
    {
        QTemporaryDir dir;
        // A name from the daemon that tries to leave the chosen folder.
        m_link->peer.replyOk(
            QStringLiteral("sandbox.list"),
            Json{{"files", Json::array({{{"name", "../../.bashrc"}, {"path", "w/evil"}}})}});
        m_link->peer.replyOk(QStringLiteral("sandbox.read_file"),
                             Json{{"content_b64", "aMOpIQ=="}});
        openScreen();
        // The path the scripted dialog will give back as the user's choice, so it has to be set
        // before the click.
        m_dialogs->saveAnswer = dir.filePath(QStringLiteral("gardé.txt"));
        click(QStringLiteral("downloadButton"), need(QStringLiteral("file_w/evil")));
        QVERIFY(waitSnack(QStringLiteral("✅ Enregistré : ") + *m_dialogs->saveAnswer));
        // The title shows the daemon's name unchanged, while the suggested file name keeps only
        // its last part: "../../.bashrc" becomes ".bashrc".
        QCOMPARE(m_dialogs->calls.back().title, QStringLiteral("Enregistrer ../../.bashrc"));
        QCOMPARE(m_dialogs->calls.back().suggestedName, QStringLiteral(".bashrc"));
        QFile saved(*m_dialogs->saveAnswer);
        QVERIFY2(saved.open(QIODevice::ReadOnly),
                 qPrintable(saved.errorString() + QDir(dir.path()).entryList().join(",")));
        QCOMPARE(saved.readAll(), QByteArray("hé!"));
        // Name and path differ in this list entry on purpose, which proves that the file is
        // requested by its path.
        QCOMPARE_JSON(m_link->peer.frameOf(QStringLiteral("sandbox.read_file"))->at("params"),
                      (Json{{"path", "w/evil"}}));
    }

    void downloadFailuresAndCancel_data()
    {
        QTest::addColumn<int>("kind"); // 0 cancelled, 1 read error, 2 invalid base64, 3 unwritable
        QTest::addColumn<QString>("snack");
        // Only the read error and invalid base64 rows compare this column; the other two are
        // checked in their own branches.
        QTest::newRow("cancelled") << 0 << "";
        QTest::newRow("read error") << 1 << "Erreur téléchargement : Exception: Fichier verrouillé";
        QTest::newRow("invalid base64")
            << 2 << "Erreur téléchargement : Exception: Contenu base64 invalide";
        QTest::newRow("unwritable") << 3 << "";
    }
    // Kind 0 leaves saveAnswer unset, which stands for a user who closes the dialog.
    void downloadFailuresAndCancel()
    {
        QFETCH(int, kind);
        QFETCH(QString, snack);
        m_records->put(QStringLiteral("a.txt"), "a", 1);
        if (kind == 1)
            m_link->peer.replyError(QStringLiteral("sandbox.read_file"),
                                    QStringLiteral("Fichier verrouillé"));
        if (kind == 2)
            m_link->peer.replyOk(QStringLiteral("sandbox.read_file"), Json{{"content_b64", "!!"}});
        if (kind == 3)
            m_dialogs->saveAnswer = QStringLiteral("/nonexistent-folder/a.txt");
        openScreen();
        click(QStringLiteral("downloadButton"), need(QStringLiteral("file_a.txt")));
        if (kind == 3) {
            // Compares only the start of the message, so the reason that follows it is left open.
            QVERIFY2(QTest::qWaitFor([&] {
                         return snackText().startsWith(QStringLiteral(
                             "Erreur téléchargement : Exception: Écriture impossible"));
                     }),
                     qPrintable(snackText()));
            return;
        }
        if (kind == 0) {
            // Waits for the dialog to have been asked first; before that an empty snack bar would
            // say nothing about a cancel.
            QVERIFY(QTest::qWaitFor([&] { return !m_dialogs->calls.empty(); }));
            QVERIFY(QTest::qWaitFor(
                [&] { return snackText().isEmpty() || !find(QStringLiteral("sandboxSnack")); }));
            return;
        }
        QVERIFY(waitSnack(snack));
        // The content is fetched and decoded before the dialog opens, so a failed read does not
        // ask the user for a place to save.
        QVERIFY(m_dialogs->calls.empty());
    }

    // Covers cancel, success and refusal in one screen. Cancelling must send no request at all,
    // and a refused deletion must leave the row in the list.
    void deleteAsksFirst()
    {
        m_records->put(QStringLiteral("a.md"), "a", 1);
        m_records->put(QStringLiteral("b.md"), "b", 1);
        openScreen();
        click(QStringLiteral("deleteButton"), need(QStringLiteral("file_a.md")));
        QVERIFY(QTest::qWaitFor([&] { return find(QStringLiteral("confirmCancel")); }));
        click(QStringLiteral("confirmCancel"));
        // The next deletion opens the same dialog, so the first one has to be gone before its
        // items are looked up by name again.
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("confirmCancel")); }));
        QCOMPARE(m_link->peer.countOf(QStringLiteral("sandbox.delete_file")), 0);

        click(QStringLiteral("deleteButton"), need(QStringLiteral("file_a.md")));
        click(QStringLiteral("confirmDelete"));
        QVERIFY(waitSnack(QStringLiteral("🗑️ a.md supprimé.")));
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("file_a.md")); }));

        // Scripted only now, so that the deletion of a.md above was served by the records. The
        // daemon's own text, "non", does not show up in the message.
        m_link->peer.replyError(QStringLiteral("sandbox.delete_file"), QStringLiteral("non"));
        click(QStringLiteral("deleteButton"), need(QStringLiteral("file_b.md")));
        click(QStringLiteral("confirmDelete"));
        QVERIFY(waitSnack(QStringLiteral("❌ Échec de la suppression.")));
        need(QStringLiteral("file_b.md"));
    }

    void openShowsOnlyFailures()
    {
        m_records->put(QStringLiteral("docs/a.pdf"), "%PDF", 1);
        openScreen();
        click(QStringLiteral("openButton"), need(QStringLiteral("file_docs/a.pdf")));
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("sandbox.open_file")).is_null());
        // Here the whole path travels under the key name, whereas reading a file for a download
        // sends it under path.
        QCOMPARE_JSON(m_link->peer.frameOf(QStringLiteral("sandbox.open_file"))->at("params"),
                      (Json{{"name", "docs/a.pdf"}}));
        m_link->peer.replyError(QStringLiteral("sandbox.open_file"),
                                QStringLiteral("Aucun programme"));
        click(QStringLiteral("openButton"), need(QStringLiteral("file_docs/a.pdf")));
        QVERIFY(waitSnack(QStringLiteral("Impossible d'ouvrir : Aucun programme")));
    }

    void theWindowsDialogsSaveAndPick()
    {
        // The application's own dialogs, driven like a user would: offscreen,
        // the platform has no file dialog, so the desktop's dialogs fall back
        // to them, and say so once.
        LogCapture log;
        QTemporaryDir dir;
        QFile existing(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("ancien");
        existing.close();
        m_records->put(QStringLiteral("a.txt"), "nouveau", 1);
        openScreen();
        QVERIFY(!DesktopFileDialogs::platformOffersDialogs());
        // Needs the view and its engine, so it comes after openScreen(). It replaces the scripted
        // dialogs, and m_dialogs must not be used from here on.
        FileDialogs::setInstance(std::make_unique<DesktopFileDialogs>(
            m_view.get(), std::make_unique<QuickFileDialogs>(*m_view->engine(), *m_view)));

        click(QStringLiteral("downloadButton"), need(QStringLiteral("file_a.txt")));
        // The dialog is a popup: its items are found, not the dialog itself.
        QObject* listing =
            qvariant_cast<QObject*>(need(QStringLiteral("pickerEntries"))->property("model"));
        QVERIFY(listing);
        // Points the open dialog at the temporary folder. The suggested name survives the change,
        // and since a.txt exists there the accept button offers to replace it.
        listing->setProperty("folder", dir.path());
        QCOMPARE(need(QStringLiteral("pickerName"))->property("text").toString(),
                 QStringLiteral("a.txt"));
        QCOMPARE(text(QStringLiteral("pickerAccept")), QStringLiteral("Remplacer"));
        click(QStringLiteral("pickerAccept"));
        QVERIFY(
            waitSnack(QStringLiteral("✅ Enregistré : ") + dir.filePath(QStringLiteral("a.txt"))));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("nouveau"));
        // Later steps look for pickerEntries again, so this dialog must have closed first.
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("pickerEntries")); }));

        // The import dialog starts where the last one ended, and picks several.
        QFile other(dir.filePath(QStringLiteral("b.md")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("# b");
        other.close();
        click(QStringLiteral("importButton"));
        QCOMPARE(text(QStringLiteral("pickerFolder")), dir.path());
        // Plain clicks without a modifier key add up, hence the 2 on the accept button.
        mouseClick(need(QStringLiteral("pickerEntry_b.md")));
        mouseClick(need(QStringLiteral("pickerEntry_a.txt")));
        QCOMPARE(text(QStringLiteral("pickerAccept")), QStringLiteral("Ouvrir (2)"));
        click(QStringLiteral("pickerAccept"));
        QVERIFY(waitSnack(QStringLiteral("✅ 2 fichiers importés dans le sandbox.")));
        const Json first = m_link->peer.waitForMethod(QStringLiteral("sandbox.upload_file"));
        // b.md was clicked first, so it is uploaded first, although a.txt would precede it by
        // name.
        QCOMPARE(JsonUtil::textOr(first["params"], "filename"), QStringLiteral("b.md"));

        // Escape cancels.
        click(QStringLiteral("importButton"));
        need(QStringLiteral("pickerEntries"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !find(QStringLiteral("pickerEntries")); }));
        // A cancelled import must release the button, or no further import could be started.
        QVERIFY(!need(QStringLiteral("importButton"))->property("busy").toBool());

        // A folder: only folders show, and the one shown is chosen.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Exports")));
        // The task is kept and not awaited yet: the dialog has to be driven while it is pending,
        // and its result is taken after the accept click.
        auto choosing = FileDialogs::instance().chooseFolder(QStringLiteral("Dossier de l'export"));
        QCOMPARE(text(QStringLiteral("pickerFolder")), dir.path());
        QVERIFY(!find(QStringLiteral("pickerName")));
        QVERIFY(!find(QStringLiteral("pickerEntry_a.txt")));
        // A single click on a folder enters it, and accepting then returns the folder entered, not
        // the one the dialog started in.
        mouseClick(need(QStringLiteral("pickerEntry_Exports")));
        QCOMPARE(text(QStringLiteral("pickerFolder")), dir.filePath(QStringLiteral("Exports")));
        QCOMPARE(text(QStringLiteral("pickerAccept")), QStringLiteral("Choisir ce dossier"));
        click(QStringLiteral("pickerAccept"));
        QCOMPARE(TaskWait::result(std::move(choosing)),
                 std::optional<QString>(dir.filePath(QStringLiteral("Exports"))));
        // Save, two imports and the folder choice all used the fallback, yet the message was
        // logged a single time.
        QCOMPARE(log.count(QStringLiteral("n'offre pas de boîte de dialogue de fichiers")), 1);
    }
};

// The test class is defined in this source file, so its moc output is included below; without it
// the code that Q_OBJECT declares would be missing at link time.
QUORVAL_TEST_MAIN(TestSandboxScreen)
#include "test_sandbox_screen.moc"
