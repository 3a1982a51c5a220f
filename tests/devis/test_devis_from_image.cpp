/*
 * Drives the photograph-to-document screen offscreen and checks both what it shows and what it
 * sends to the test peer. Each test gets a fresh link, scripted dialogs and window from init(),
 * and the window has to go before the link in cleanup(). A run goes from the pick through an
 * upload of the file to a generation request that names the uploaded file, then to a result or
 * error card. Tests script or hold the peer's replies before the tap that triggers them, then wait
 * on the screen. The last two tests exercise the development peer's own generator and the folder
 * listing behind the dialog.
 */
#include "core/providers/sandbox_provider.h"
#include "look/qml_window.h"
#include "photo_quote.h"
#include "sandbox/scripted_dialogs.h"
#include "sandbox_records.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/folder_listing.h"
#include "ui/screens/documents/devis_from_image_content_state.h"
#include "support/readiness_waits.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin is dropped by the linker unless something refers to it; without
// this line the import in kScreen would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QByteArray kScreen = "import Quorval\nDevisFromImageContent {}";

} // namespace

// The quote from a photograph offscreen, on the registry's holders and the
// test peer, with a small picture on the disk and scripted file dialogs.
class TestDevisFromImage : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<QmlWindow> m_window;
    // Not owned: init() hands the object to FileDialogs, so this pointer is for use between init()
    // and cleanup().
    ScriptedDialogs* m_dialogs = nullptr;
    // Lives as long as the test object, so the picture written once in initTestCase() serves every
    // test.
    QTemporaryDir m_dir;
    QString m_photo;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    bool shown(const QString& name) const { return find(name)->isVisible(); }
    // Emits the signal through the meta-object, so it does not depend on the item being enabled;
    // tests check isEnabled separately. A failed QVERIFY here leaves only this helper, and the
    // caller goes on.
    void click(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    DevisFromImageContentState* state() const
    {
        // Looked up afresh at each call, because the state belongs to the window and is replaced
        // with it.
        return m_window->root()->findChild<DevisFromImageContentState*>();
    }
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 900);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    void pick(const QString& path)
    {
        m_dialogs->openAnswer = {path};
        m_window->click(find("pickArea"));
        // On a second pick hasPick() is already true and this returns at once, so callers wait
        // themselves for what the new pick changes.
        QTRY_VERIFY(state()->hasPick());
    }
    Json params(const char* method)
    {
        // A null frame means that the request did not come; the null result then fails the
        // caller's comparison instead of throwing on a missing key.
        const Json frame = m_link->peer.waitForMethod(method);
        return frame.is_null() ? Json() : frame.at("params");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The extension is in capitals on purpose: the tests expect the name to reach the screen
        // and the peer with its case unchanged.
        m_photo = m_dir.filePath(QStringLiteral("photo-devis.PNG"));
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(m_photo, "PNG"));
    }
    void init()
    {
        // The link comes first because the screen works on the registry's holders, and the dialogs
        // are in place before the first tap can ask for one.
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
        openScreen();
    }
    void cleanup()
    {
        // The reverse of init(): the screen's objects go while the holders they use still exist.
        m_window.reset();
        FileDialogs::setInstance(nullptr);
        m_link.reset();
    }

    void aPhotographBecomesADocument()
    {
        QVERIFY(!find("generateButton")->isEnabled());
        QVERIFY(!shown("offlineLine"));
        QVERIFY(!shown("pickedName"));

        // The dialog offers one picture or PDF.
        pick(m_photo);
        QCOMPARE(m_dialogs->calls.size(), size_t(1));
        QVERIFY(!m_dialogs->calls[0].multiple);
        QCOMPARE(m_dialogs->calls[0].extensions,
                 (QStringList{"jpg", "jpeg", "png", "bmp", "gif", "webp", "heic", "pdf"}));
        QVERIFY(shown("pickedName"));
        QCOMPARE(text("pickedName"), QStringLiteral("photo-devis.PNG"));
        QVERIFY(find("generateButton")->isEnabled());

        QVERIFY(find("docType_auto")->property("checked").toBool());
        click("docType_facture");
        QVERIFY(find("docType_facture")->property("checked").toBool());
        QVERIFY(!find("docType_auto")->property("checked").toBool());
        // The blanks around the name must be gone in the generation request below, which expects
        // 'facture_durand.docx'.
        find("outputField")->setProperty("text", QStringLiteral("  facture_durand.docx "));

        // Holding both requests freezes the screen in each busy phase, so its texts and disabled
        // fields can be read before the reply. Both are installed before the tap, since the second
        // request follows the answer to the first.
        HeldRequests upload;
        upload.install(m_link->peer, "sandbox.upload_file");
        HeldRequests generation;
        generation.install(m_link->peer, "devis.from_image");
        click("generateButton");
        QTRY_COMPARE(upload.requests.size(), 1);
        QCOMPARE(text("generateButton"), QStringLiteral("Upload en cours…"));
        QVERIFY(!find("generateButton")->isEnabled());
        QVERIFY(!find("docType_devis")->isEnabled());
        QVERIFY(!find("outputField")->isEnabled());
        // Busy: a tap on the pick area opens no dialog.
        m_window->click(find("pickArea"));
        QCOMPARE(m_dialogs->calls.size(), size_t(1));
        QFile photo(m_photo);
        QVERIFY(photo.open(QIODevice::ReadOnly));
        // The whole file travels as base64 under its bare name, without the folder it was picked
        // from.
        Json expected = Json::object();
        expected["filename"] = "photo-devis.PNG";
        expected["content"] = photo.readAll().toBase64().toStdString();
        expected["encoding"] = "base64";
        QCOMPARE_JSON(upload.requests[0].at("params"), expected);
        // The reply carries no data: the generation request takes the file name from the pick, not
        // from the upload's answer.
        m_link->peer.answer(upload.requests[0], DaemonPeer::okReply(upload.requests[0], {}));

        QTRY_COMPARE(generation.requests.size(), 1);
        QCOMPARE(text("generateButton"), QStringLiteral("Génération en cours…"));
        QCOMPARE_JSON(generation.requests[0].at("params"),
                      quotedJson("{'image_filename':'photo-devis.PNG','doc_type':'facture',"
                                 "'output_filename':'facture_durand.docx'}"));
        m_link->peer.answer(generation.requests[0],
                            DaemonPeer::okReply(generation.requests[0],
                                                quotedJson("{'filename':'facture_durand.docx'}")));
        QTRY_VERIFY(shown("resultCard"));
        QCOMPARE(text("resultName"), QStringLiteral("facture_durand.docx"));
        QCOMPARE(text("generateButton"), QStringLiteral("Générer le document"));
        QVERIFY(!shown("errorCard"));

        // Open asks the daemon; its failure shows in the snack bar.
        click("openButton");
        QCOMPARE_JSON(params("sandbox.open_file"), quotedJson("{'name':'facture_durand.docx'}"));
        // Scripted after the first request was seen, so it is the second tap that meets the error.
        m_link->peer.replyError("sandbox.open_file", QStringLiteral("Aucune application"));
        click("openButton");
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("Impossible d'ouvrir : Exception: Aucune application"));

        // A new document empties the pick area and keeps the type.
        click("newDocumentButton");
        QVERIFY(!shown("resultCard"));
        QVERIFY(!shown("pickedName"));
        QVERIFY(!find("generateButton")->isEnabled());
        QVERIFY(find("docType_facture")->property("checked").toBool());
    }

    void aNewPickHidesTheResult()
    {
        // Only the generation is scripted; the upload gets the peer's ordinary answer.
        m_link->peer.replyOk("devis.from_image", quotedJson("{'filename':'devis_photo.docx'}"));
        pick(m_photo);
        click("generateButton");
        QTRY_VERIFY(shown("resultCard"));
        // No output name: the key is left out, blanks or not.
        QCOMPARE_JSON(params("devis.from_image"),
                      quotedJson("{'image_filename':'photo-devis.PNG','doc_type':'auto'}"));
        // A cancelled dialog changes nothing; a choice clears the result.
        m_dialogs->openAnswer.clear();
        m_window->click(find("pickArea"));
        // Waiting for the second dialog call comes first, because a card that is still visible
        // proves nothing until the dialog has been asked.
        QTRY_COMPARE(m_dialogs->calls.size(), size_t(2));
        QVERIFY(shown("resultCard"));
        pick(m_photo);
        QTRY_VERIFY(!shown("resultCard"));
    }

    // Each row names a failure, the start of the text expected on the error card, and whether the
    // run got as far as sending the generation request.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("generationSent");
        QTest::newRow("offline at the tap") << "offline"
                                            << "Daemon non connecté." << false;
        QTest::newRow("upload refused") << "upload"
                                        << "Quota du sandbox dépassé" << false;
        QTest::newRow("generation refused") << "generation"
                                            << "Image illisible" << true;
        QTest::newRow("a reply with an error and no status") << "message"
                                                             << "Analyse impossible" << true;
        QTest::newRow("a reply without a file name")
            << "noname"
            << "Erreur inconnue lors de la génération." << true;
        QTest::newRow("an empty file name") << "emptyname"
                                            << "Erreur inconnue lors de la génération." << true;
        QTest::newRow("generation timed out") << "timeout"
                                              << "Timeout sur devis.from_image après 60s" << true;
        QTest::newRow("the file is gone") << "gone"
                                          << "Lecture impossible : " << false;
        QTest::newRow("the file is too large") << "large"
                                               << "Fichier trop volumineux (max 10 Mo)." << false;
    }

    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        QFETCH(bool, generationSent);
        QTemporaryDir dir;
        QString path = m_photo;
        // Both rows use a file one byte over the limit, made by resizing, so its content is just
        // filler. The pick accepts it: the size is refused at generation, not at the choice. For
        // "gone" the size does not matter, as the file is removed before it is read.
        if (kind == u"gone" || kind == u"large") {
            path = dir.filePath(QStringLiteral("scan.pdf"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(DevisFromImageContentState::kMaxImageBytes + 1));
        }
        pick(path);
        // Stays empty except in the time-out row, where it shortens the waits until the end of the
        // test. The expected text still says 60s.
        std::optional<ShortReadinessWaits> shortWaits;
        // The failure is set up after the pick, so that the choice itself succeeds and the tap on
        // the button meets the problem.
        if (kind == u"gone")
            QVERIFY(QFile::remove(path));
        else if (kind == u"upload")
            m_link->peer.replyError("sandbox.upload_file",
                                    QStringLiteral("Quota du sandbox dépassé"));
        else if (kind == u"generation")
            m_link->peer.replyError("devis.from_image", QStringLiteral("Image illisible"));
        else if (kind == u"message")
            m_link->peer.replyWithoutStatus(
                "devis.from_image", quotedJson("{'error':{'message':'Analyse impossible'}}"));
        else if (kind == u"noname")
            m_link->peer.replyOk("devis.from_image", quotedJson("{'name':'x.docx'}"));
        else if (kind == u"emptyname")
            m_link->peer.replyOk("devis.from_image", quotedJson("{'filename':''}"));
        else if (kind == u"timeout") {
            m_link->peer.replyNever("devis.from_image");
            shortWaits.emplace();
        }

        if (kind == u"offline") {
            // Dropped after the pick, so the disabled button is explained by the lost link and not
            // by a missing file.
            m_link->daemon().disconnect();
            QTRY_VERIFY(shown("offlineLine"));
            QCOMPARE(
                text("offlineLine"),
                QStringLiteral("Daemon non connecté : revenez à l'accueil pour vous connecter."));
            QVERIFY(!find("generateButton")->isEnabled());
            // The button is disabled here, so the state is called directly to check that it
            // refuses by itself.
            state()->generate(QString());
        } else {
            click("generateButton");
        }
        QTRY_VERIFY(shown("errorCard"));
        // A prefix is enough: the "gone" row gives only the fixed start of its message.
        QVERIFY(text("errorText").startsWith(error));
        QVERIFY(!state()->uploading() && !state()->generating());
        QVERIFY(!shown("resultCard"));
        m_link->peer.clearScripts();
        // Gives requests already on their way time to reach the peer before they are counted;
        // offline there is no connection to make the trip.
        if (kind != u"offline")
            m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf("devis.from_image") > 0, generationSent);
        // An upload is expected in its own failing row and wherever a generation followed. For
        // "gone", "large" and "offline" both sides are false: nothing was sent. For "upload" the
        // upload was sent and the generation count stays at zero.
        QCOMPARE(m_link->peer.countOf("sandbox.upload_file") > 0,
                 kind == u"upload" || generationSent);
        // The error goes with the next pick.
        pick(m_photo);
        QTRY_VERIFY(!shown("errorCard"));
    }

    // Leaving the screen while a request runs: it completes, nothing shows.
    void leavingWhileUploading()
    {
        pick(m_photo);
        HeldRequests upload;
        upload.install(m_link->peer, "sandbox.upload_file");
        click("generateButton");
        // The request must have reached the peer before the window goes, otherwise the test would
        // not cover leaving in the middle of a run.
        QTRY_COMPARE(upload.requests.size(), 1);
        m_window.reset();
        // Scripted before the upload is answered, because the generation request follows that
        // answer. It must be sent although the screen's state went with the window.
        m_link->peer.replyOk("devis.from_image", quotedJson("{'filename':'devis_photo.docx'}"));
        m_link->peer.answer(upload.requests[0], DaemonPeer::okReply(upload.requests[0], {}));
        QVERIFY(!m_link->peer.waitForMethod("devis.from_image").is_null());
        // Lets the generation's reply come back while no screen exists to receive it.
        m_link->roundTrip();
    }

    // The development daemon writes its stand-in document into the sandbox
    // and announces it, so that it shows under "Fichiers".
    void theDevelopmentDaemonWritesTheDocument()
    {
        SandboxRecords sandbox(m_link->peer, false);
        // Built on the sandbox records above, so it is declared after them and destroyed before
        // them.
        PhotoQuote photoQuote(m_link->peer, sandbox, std::chrono::milliseconds(0));
        SandboxProvider& files = HolderRegistry::instance().sandbox();
        pick(m_photo);
        click("docType_bon_de_commande");
        click("generateButton");
        QTRY_VERIFY(shown("resultCard"));
        // With no output name, the document is called after the type and the picture's base name:
        // bon_de_commande, then photo-devis, then .docx.
        QCOMPARE(text("resultName"), QStringLiteral("bon_de_commande_photo-devis.docx"));
        // The upload and the document make two records in the sandbox, but only the document
        // counts as unseen. The provider has it first, the peer's records have it last.
        QTRY_COMPARE(files.unseenCount(), 1);
        QCOMPARE(files.files().first().name(), QStringLiteral("bon_de_commande_photo-devis.docx"));
        QCOMPARE(int(sandbox.files().size()), 2);
        // A .docx is a ZIP archive, and those begin with the letters PK.
        QVERIFY(sandbox.files().back().bytes.startsWith("PK"));

        // An output name gets its extension; a picture the sandbox lacks is refused.
        QCOMPARE(photoQuote
                     .generate(quotedJson("{'image_filename':'photo-devis.PNG',"
                                          "'output_filename':'Durand'}"),
                               1)
                     .filename,
                 QStringLiteral("Durand.docx"));
        QCOMPARE(*photoQuote.generate(quotedJson("{'image_filename':'absente.jpg'}"), 1).error,
                 QStringLiteral("Image introuvable dans le sandbox : absente.jpg"));
        // An output name that leads out of the folder is refused with an error.
        QVERIFY(photoQuote
                    .generate(quotedJson("{'image_filename':'photo-devis.PNG',"
                                         "'output_filename':'../x.docx'}"),
                              1)
                    .error);
    }

    // The file dialog lists folders and the files of the given extensions,
    // in any case.
    void theDialogListsPicturesAndPdf()
    {
        QTemporaryDir dir;
        // One wanted extension is in capitals and two files have unwanted ones; the folder made
        // below has no extension at all.
        for (const char* name : {"photo.JPG", "scan.pdf", "notes.txt", "archive.zip"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("chantiers")));
        FolderListing listing;
        listing.setExtensions(DevisFromImageContentState::imageExtensions());
        listing.setFolder(dir.path());
        QStringList names;
        for (int row = 0; row < listing.rowCount(); ++row)
            names << listing.index(row).data(FolderListing::NameRole).toString();
        // The folder passes the filter and comes before the files.
        QCOMPARE(names, (QStringList{"chantiers", "photo.JPG", "scan.pdf"}));
        listing.setExtensions({});
        // An empty extension list lifts the filter: four files and one folder make five rows.
        QCOMPARE(listing.rowCount(), 5);
    }
};

QUORVAL_TEST_MAIN(TestDevisFromImage)
#include "test_devis_from_image.moc"
