/*
 * A PageFixture connects a page to a scripted daemon, and the tests check which bytes the page
 * holds and what reaches the recording printer, launcher and file dialogs. Loading and downloading
 * both send "pdf.generate", so the moment a test installs its answer decides which of the two
 * receives it: before shown() for the load, after it for the download. The work is asynchronous,
 * so results are awaited with the event loop running. The dialogs are installed process-wide,
 * which is why the fixture puts them in place and takes them away again.
 */
#include "core/services/pdf_service.h"
#include "devis_mailbox.h"
#include "recording_printer.h"
#include "sandbox/scripted_dialogs.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/pdf_samples.h"
#include "support/recording_launcher.h"
#include "support/test_main.h"
#include "ui/screens/documents/devis_pdf_page_state.h"
#include "support/readiness_waits.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// What the PDF page does, against the test peer and the development daemon's
// mailbox (whose "pdf.generate" always fails): the daemon's PDF or the local
// layout, printing and sharing what is shown, saving the daemon's original.
namespace {

// Waits for the layout task and returns its bytes. Tests also use the result as the daemon's
// answer when they need a real, readable PDF.
QByteArray localPdf(const DevisDocument& document)
{
    return TaskWait::result(PdfService::generateDevisPdf(document, ProfileData(), std::nullopt));
}

// A file that cannot be opened gives empty bytes, so comparing with an empty array also checks
// that nothing was written.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Tests check ready before using the rest. Pages are declared after the fixture, so they are
// destroyed first and the daemon they were given outlives them.
struct PageFixture : HolderFixture {
    DevisMailbox mailbox;
    DevisDocument document = PdfSamples::quote();
    // Only observes: ownership moves to FileDialogs in the constructor, so the pointer must not be
    // used once the instance has been replaced.
    ScriptedDialogs* dialogs = nullptr;
    InstalledLauncher launcher;
    InstalledPrinter printer;
    QTemporaryDir folder;

    PageFixture()
    {
        mailbox.install(peer);
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Taken before the move, which leaves the unique_ptr empty.
        dialogs = scripted.get();
        FileDialogs::setInstance(std::move(scripted));
    }
    ~PageFixture() { FileDialogs::setInstance(nullptr); }

    // Base64 is plain ASCII, so going through Latin-1 changes no byte.
    void answerPdf(const QByteArray& pdf) { answerPdfText(QString::fromLatin1(pdf.toBase64())); }
    // Takes any JSON value so that a test can send a number or null where a text belongs. The new
    // handler takes the place of the failing one installed with the mailbox.
    void answerPdfText(const Json& pdfB64)
    {
        peer.setHandler(QStringLiteral("pdf.generate"),
                        [pdfB64](const Json& r) -> std::optional<Json> {
                            return DaemonPeer::okReply(r, Json{{"pdf_b64", pdfB64}});
                        });
    }
    void answerPdfText(const QString& text) { answerPdfText(Json(toStd(text))); }

    // A page shown on the document, once its PDF is ready (or failed).
    std::unique_ptr<DevisPdfPageState> shown()
    {
        // QVERIFY returns without a value and cannot be used in a function that returns a pointer.
        // A page that stays in "loading" is therefore reported as null, which callers check.
        auto page = std::make_unique<DevisPdfPageState>(*daemon);
        page->setInputs(document, ProfileData(), std::nullopt);
        page->load();
        if (!QTest::qWaitFor([&] { return page->status() != QLatin1String("loading"); }))
            return nullptr;
        return page;
    }
};

} // namespace

class TestDevisPdfPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDaemonsPdfIsShownWhenItSendsOne()
    {
        PageFixture f;
        QVERIFY(f.ready);
        // The page shows a quote while the daemon sends an invoice's PDF, so the two sources
        // cannot be confused.
        const QByteArray daemonPdf = localPdf(PdfSamples::invoice());
        f.answerPdf(daemonPdf);
        // Frames sent before this point are skipped, so the request found below is the one made by
        // this page.
        const int from = f.peer.frames().size();
        auto page = f.shown();
        QVERIFY(page);
        QCOMPARE(page->status(), QStringLiteral("ready"));
        QVERIFY(page->fromDaemon());
        QCOMPARE(page->pdf(), daemonPdf);
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("pdf.generate"), from)->at("params"),
                      f.document.toJson());
        // Three pages come from the invoice; the quote's local layout has one. The size is A4 in
        // points, 595.28 × 841.89, rounded.
        QCOMPARE(page->pages()->pageCount(), 3);
        QCOMPARE(page->pages()->pagePointSize(0).toSize(), QSize(595, 842));
    }

    void withoutTheDaemonsPdfTheLocalLayoutIsShown_data()
    {
        // A null pdf_b64 is an ordinary "no PDF" answer and logs nothing. The other rows are
        // failures and must leave a line in the log, yet the page ends up ready in either case.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("logged"); // "" when nothing is logged
        QTest::newRow("refused") << "refused"
                                 << QString("Erreur PDF Daemon: Exception: ") +
                                        DevisMailbox::kNoPdf;
        QTest::newRow("no pdf_b64") << "none"
                                    << "";
        QTest::newRow("pdf_b64 not a text") << "number"
                                            << "Erreur PDF Daemon: Exception: ";
        QTest::newRow("not base64") << "garbage"
                                    << "Erreur PDF Daemon: Exception: ";
        QTest::newRow("not a PDF") << "notpdf"
                                   << "Erreur PDF Daemon: Exception: ";
        // These bytes start like a PDF and so get past the check that stops the previous row; they
        // fail later, when the document is opened, hence the different message.
        QTest::newRow("a broken PDF") << "broken"
                                      << "Erreur PDF Daemon: PDF illisible";
        QTest::newRow("timed out")
            << "never"
            << "Erreur PDF Daemon: TimeoutException: Timeout sur pdf.generate après 60s";
        QTest::newRow("link down") << "offline"
                                   << "Erreur PDF Daemon: Exception: Daemon non connecté";
    }

    void withoutTheDaemonsPdfTheLocalLayoutIsShown()
    {
        QFETCH(QString, script);
        QFETCH(QString, logged);
        PageFixture f;
        QVERIFY(f.ready);
        // Has to exist before the page loads, since the fallback writes its log line during the
        // load.
        LogCapture log;
        // Filled only for the timeout row and kept until the test ends. shown() waits five seconds
        // by default, so a full 60-second timeout would come too late for it.
        std::optional<ShortReadinessWaits> shortWaits;
        if (script == QLatin1String("none"))
            f.peer.setHandler(QStringLiteral("pdf.generate"),
                              [](const Json& r) -> std::optional<Json> {
                                  return DaemonPeer::okReply(r, Json{{"pdf_b64", nullptr}});
                              });
        else if (script == QLatin1String("number"))
            f.answerPdfText(Json(12));
        else if (script == QLatin1String("garbage"))
            f.answerPdfText(QStringLiteral("%%% pas du base64 %%%"));
        else if (script == QLatin1String("notpdf"))
            f.answerPdf("<html>pas un PDF</html>");
        else if (script == QLatin1String("broken"))
            f.answerPdf("%PDF-1.7\nla suite manque");
        else if (script == QLatin1String("never")) {
            f.peer.replyNever(QStringLiteral("pdf.generate"));
            shortWaits.emplace();
        } else if (script == QLatin1String("offline")) {
            f.peer.closeClients();
            // Waits until the client side has noticed the closed link; otherwise the load could
            // still send its request and meet another failure than "not connected".
            QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        }
        auto page = f.shown();
        QVERIFY(page);
        QCOMPARE(page->status(), QStringLiteral("ready"));
        QVERIFY(!page->fromDaemon());
        QVERIFY(page->pdf().startsWith("%PDF-"));
        // One page is the quote's local layout, which confirms that nothing from the daemon's
        // answer is displayed.
        QCOMPARE(page->pages()->pageCount(), 1);
        // The logged text is searched for inside the log, so rows that give only a prefix leave
        // the end of the message free.
        if (logged.isEmpty())
            QVERIFY(!log.contains(QStringLiteral("Erreur PDF Daemon")));
        else
            QVERIFY2(log.contains(logged), qPrintable(log.lines().join('\n')));
    }

    void printingHandsOverWhatIsShownUnderItsName()
    {
        PageFixture f;
        QVERIFY(f.ready);
        Json odd = f.document.toJson();
        // A slash would split the name into folders, and the colon is reserved on Windows. The
        // job's name must be the cleaned one that saving also uses.
        odd["numero"] = "DEV/2026:04";
        f.document = DevisDocument::fromJson(odd);
        auto page = f.shown();
        QVERIFY(page);
        QSignalSpy messages(page.get(), &DevisPdfPageState::message);
        page->print();
        QTRY_COMPARE(f.printer.state->jobs.size(), 1);
        QCOMPARE(f.printer.state->jobs.first().pdf, page->pdf());
        QCOMPARE(f.printer.state->jobs.first().name, PdfService::pdfFileName("DEV/2026:04"));
        QVERIFY(!f.printer.state->jobs.first().name.contains(QLatin1Char('/')));
        QCOMPARE(messages.count(), 0);

        // The first print succeeded without a message. From here the printer reports a failure,
        // which the page must pass on with its reason.
        f.printer.state->answer = {PrintService::Outcome::Kind::Failed,
                                   QStringLiteral("Imprimante hors ligne")};
        page->print();
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(),
                 QStringLiteral("Erreur d'impression : Imprimante hors ligne"));
    }

    void sharingSavesACopyAndOpensIt()
    {
        PageFixture f;
        QVERIFY(f.ready);
        auto page = f.shown();
        QVERIFY(page);
        // The answer has no extension, so the page has to add ".pdf" before writing.
        f.dialogs->saveAnswer = f.folder.filePath(QStringLiteral("pour le client"));
        page->share();
        const QString saved = f.folder.filePath(QStringLiteral("pour le client.pdf"));
        // The file is opened after it has been written, so once the launcher has been asked the
        // copy can be read without further waiting.
        QTRY_COMPARE(f.launcher.state->asked.size(), 1);
        QCOMPARE(readFile(saved), page->pdf());
        QCOMPARE(f.launcher.state->asked.first(),
                 QStringLiteral("external ") + QUrl::fromLocalFile(saved).toString());
        QCOMPARE(f.dialogs->calls.size(), size_t(1));
        QCOMPARE(f.dialogs->calls[0].title, QStringLiteral("Partager le PDF"));
        QCOMPARE(f.dialogs->calls[0].suggestedName, PdfService::pdfFileName(f.document.numero()));
        QCOMPARE(f.dialogs->calls[0].extensions, QStringList{"pdf"});
    }

    // The dialog column tells where a download stops: without a PDF the user is not asked for a
    // place, while cancelling or a failed write comes after the question.
    void theOriginalIsSavedOnlyFromTheDaemon_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("message"); // its start, "" for none
        QTest::newRow("saved") << "pdf" << true << "PDF sauvegardé : ";
        QTest::newRow("cancelled") << "cancel" << true << "";
        QTest::newRow("no PDF: nothing at all") << "none" << false << "";
        QTest::newRow("refused") << "refused" << false
                                 << QString("Erreur: Exception: ") + DevisMailbox::kNoPdf;
        QTest::newRow("link down")
            << "offline" << false << "Erreur: Exception: Daemon non connecté";
        QTest::newRow("not writable")
            << "unwritable" << true << "Erreur: Exception: Écriture impossible : ";
    }

    void theOriginalIsSavedOnlyFromTheDaemon()
    {
        QFETCH(QString, script);
        QFETCH(bool, dialog);
        QFETCH(QString, message);
        PageFixture f;
        QVERIFY(f.ready);
        // The page loads while the mailbox still refuses, so it shows the local layout. The
        // answers set below are met only by the download, which asks the daemon again.
        auto page = f.shown();
        QVERIFY(page);
        const QByteArray original = localPdf(PdfSamples::invoice());
        const QString target = f.folder.filePath(QStringLiteral("original.pdf"));
        if (script == QLatin1String("pdf") || script == QLatin1String("cancel") ||
            script == QLatin1String("unwritable"))
            f.answerPdf(original);
        if (script == QLatin1String("none"))
            f.answerPdfText(Json());
        if (script == QLatin1String("pdf"))
            f.dialogs->saveAnswer = target;
        // The parent folders do not exist, so opening the file for writing fails after the dialog
        // has returned a path.
        if (script == QLatin1String("unwritable"))
            f.dialogs->saveAnswer = f.folder.filePath(QStringLiteral("absent/dossier/x.pdf"));
        if (script == QLatin1String("offline")) {
            f.peer.closeClients();
            QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        }
        QSignalSpy messages(page.get(), &DevisPdfPageState::message);
        page->downloadOriginal();
        // Relies on downloading() being true as soon as downloadOriginal() returns; otherwise this
        // wait could end before the work began.
        QVERIFY(QTest::qWaitFor([&] { return !page->downloading(); }));
        QCOMPARE(f.dialogs->calls.size(), size_t(dialog ? 1 : 0));
        if (dialog) {
            QCOMPARE(f.dialogs->calls[0].title, QStringLiteral("Enregistrer le PDF (Factur-X)"));
            QCOMPARE(f.dialogs->calls[0].suggestedName,
                     PdfService::pdfFileName(f.document.numero()));
            QCOMPARE(f.dialogs->calls[0].extensions, QStringList{"pdf"});
        }
        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
        } else {
            QCOMPARE(messages.count(), 1);
            QVERIFY2(messages.first().at(0).toString().startsWith(message),
                     qPrintable(messages.first().at(0).toString()));
        }
        // Only the "pdf" row may leave a file at the target. For the others the empty read shows
        // that no local layout was saved in its place.
        QCOMPARE(readFile(target), script == QLatin1String("pdf") ? original : QByteArray());
    }

    void aDownloadStillWritesItsFileAfterThePageClosed()
    {
        PageFixture f;
        QVERIFY(f.ready);
        auto page = f.shown();
        QVERIFY(page);
        HeldRequests held;
        // Installed after the page has loaded, so that the download's request is the one held back
        // and not the load's.
        held.install(f.peer, QStringLiteral("pdf.generate"));
        const QString target = f.folder.filePath(QStringLiteral("après fermeture.pdf"));
        f.dialogs->saveAnswer = target;
        page->downloadOriginal();
        // The request must have reached the peer before the page goes away, so that the page is
        // destroyed with the download under way.
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));
        page.reset();
        const QByteArray original = localPdf(PdfSamples::quote());
        f.peer.answer(held.requests.first(),
                      DaemonPeer::okReply(held.requests.first(),
                                          Json{{"pdf_b64", original.toBase64().toStdString()}}));
        // Reads the file again until it matches, so an absent or half-written file just means
        // another try. The fixture, and with it the folder and the dialogs, is still alive here.
        QTRY_COMPARE(readFile(target), original);
    }
};

QUORVAL_TEST_MAIN(TestDevisPdfPage)
#include "test_devis_pdf_page.moc"
