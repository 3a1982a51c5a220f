/*
 * Exercises the exports of the CRM's contacts and the two ways of bringing contacts in from a
 * file. The dialog's own import parses the file on this side and sends one crm.create per ticked
 * candidate; the daemon's import uploads the raw bytes to the sandbox and leaves the parsing to
 * crm.import. init() builds a new link, stores and scripted file dialogs for every test run, and
 * cleanup() takes them down in a fixed order. A file-dialog answer must be scripted before the
 * click or task that asks for it. Results are then checked in the window, in the frames the peer
 * received and in the peer's own records.
 */
#include "core/providers/crm_provider.h"
#include "core/services/crm_csv.h"
#include "crm_import.h"
#include "crm_records.h"
#include "look/qml_window.h"
#include "sandbox_records.h"
#include "sandbox/scripted_dialogs.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/crm/crm_daemon_import.h"
#include "ui/screens/crm/crm_import_export.h"
#include "support/readiness_waits.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module needs this reference; without it the linker may drop the plugin
// and the import in kScreen would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QByteArray kScreen = "import Quorval\nCrmScreen {}";

// Three cards as a phone writes them; the second has the e-mail of one of
// the development daemon's contacts.
QByteArray threeCards(const QString& knownEmail)
{
    // These cards end their lines with CRLF while cardsNamed() uses a bare LF, so both line ends
    // go through the reader. The third card has a company and no e-mail, so it cannot match an
    // existing contact by address.
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lefèvre;Anne;;;\r\nFN:Anne Lefèvre\r\n"
                          "EMAIL:anne@exemple.fr\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Connu;Paul;;;\r\nFN:Paul Connu\r\n"
                          "EMAIL:%1\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roux;Léa;;;\r\nFN:Léa Roux\r\n"
                          "ORG:Roux Plomberie\r\nEND:VCARD\r\n")
        .arg(knownEmail)
        .toUtf8();
}

QByteArray cardsNamed(const QStringList& lastNames)
{
    // Writes one card per name, in list order, with the same first name throughout and no FN line.
    // The last name is therefore what tells the candidates apart in the requests they cause.
    QByteArray text;
    for (const QString& name : lastNames)
        text += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:%1;Test;;;\nEND:VCARD\n").arg(name).toUtf8();
    return text;
}

} // namespace

// The CRM's import/export dialog and the daemon's import, offscreen, on the
// registry's holders against the test peer with the development daemon's
// contacts, sandbox and import.
class TestCrmImportExport : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // cleanup() resets these by hand: the default destruction, in reverse order of declaration,
    // would free the records while the link declared above them still had handlers reaching into
    // them.
    std::unique_ptr<CrmRecords> m_contacts;
    std::unique_ptr<SandboxRecords> m_sandbox;
    std::unique_ptr<CrmImport> m_import;
    std::unique_ptr<QmlWindow> m_window;
    // Not owned here: init() hands the object to FileDialogs. It serves to script answers and read
    // the recorded calls, and must not be used once cleanup() has replaced the instance.
    ScriptedDialogs* m_dialogs = nullptr;
    // One directory serves the whole run, since a single test object runs every function; files of
    // the same name are overwritten from one test to the next.
    QTemporaryDir m_dir;
    // Turns null by itself when the dialog is destroyed, which dialogOpen() and the Escape test
    // depend on.
    QPointer<QObject> m_dialog;

    CrmProvider& crm() { return HolderRegistry::instance().crm(); }
    // Dereferences m_dialog, so it may be called only while the dialog object exists, not after a
    // close has destroyed it.
    CrmImportExport* io() { return m_dialog->property("controller").value<CrmImportExport*>(); }
    QString shown(const char* name) const { return m_window->shownText(QLatin1String(name)); }
    bool isShown(const char* name) const { return m_window->shown(QLatin1String(name)) != nullptr; }
    // WriteOnly truncates, so an earlier file of that name is replaced. A failure ends the whole
    // run through qFatal, because QVERIFY returns without a value and cannot be used in a function
    // that returns one.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Makes a new window on the screen, then asks the screen itself for the dialog. The contacts
    // or peer replies a test needs at opening have to be in place before this call.
    void openDialog()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 1000);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QVariant dialog;
        // A function written in QML hands its result to invokeMethod as a QVariant, so the
        // dialog's pointer has to be unwrapped from it.
        QVERIFY(QMetaObject::invokeMethod(m_window->need(QStringLiteral("crmScreen")),
                                          "_showImportExport", Q_RETURN_ARG(QVariant, dialog)));
        m_dialog = dialog.value<QObject*>();
        QVERIFY(m_dialog);
        // A popup's "opened" turns true only when its opening transition is over; waiting for it
        // keeps later clicks from landing on a dialog still moving.
        QTRY_VERIFY(m_dialog->property("opened").toBool());
    }
    // A destroyed dialog and a hidden one both count as closed. "visible" stays true during the
    // closing transition, so callers that expect a close have to poll.
    bool dialogOpen() const { return m_dialog && m_dialog->property("visible").toBool(); }
    // Fills the provider from the peer and waits for the reply. The list must not be empty,
    // because callers compare against its first contact.
    void loadContacts()
    {
        TaskWait::result(crm().refresh());
        QVERIFY(!crm().contacts().isEmpty());
    }
    // Looked up from the window's root and not through m_dialog, so it can still be read after a
    // daemon import has closed the dialog.
    CrmDaemonImport* daemonImport()
    {
        return m_window->root()->findChild<CrmDaemonImport*>();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_link = std::make_unique<RegistryLink>();
        // The handlers installed below go onto this link's peer, so the link has to be up first.
        QVERIFY(m_link->ready);
        m_contacts = std::make_unique<CrmRecords>();
        m_contacts->install(m_link->peer);
        m_sandbox = std::make_unique<SandboxRecords>(m_link->peer, false);
        // The import works on these very stores: what importCsv() adds can be read back from
        // m_contacts. It is therefore reset before them in cleanup().
        m_import = std::make_unique<CrmImport>(*m_contacts, *m_sandbox);
        m_import->install(m_link->peer);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The raw pointer has to be taken before the move, which leaves the local unique_ptr null.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }
    void cleanup()
    {
        // The window goes first, while the holders and file dialogs its objects use are still
        // there. The link goes before the records because handlers on its peer point into them, as
        // the crm.create one in importWithFailures() does with a raw pointer.
        m_window.reset();
        FileDialogs::setInstance(nullptr);
        m_link.reset();
        m_import.reset();
        m_sandbox.reset();
        m_contacts.reset();
    }

    // The export heading counts the loaded contacts (0 and 1 singular), and
    // the export tiles act only with contacts.
    void menuCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("heading");
        QTest::newRow("none") << 0 << "📤  Exporter (0 contact)";
        QTest::newRow("one") << 1 << "📤  Exporter (1 contact)";
        QTest::newRow("two") << 2 << "📤  Exporter (2 contacts)";
    }
    void menuCounts()
    {
        QFETCH(int, count);
        QFETCH(QString, heading);
        // Takes the first contacts of the development daemon, so that store must hold at least two
        // for the "two" row.
        Json list = m_contacts->contacts();
        Json shownList = Json::array();
        for (int i = 0; i < count; ++i)
            shownList.push_back(list[i]);
        // Overrides the peer's crm.list answer before the refresh. The heading then has to follow
        // what the provider loaded: with one contact in the reply it says 1, however many the
        // store holds.
        m_link->peer.replyOk(QStringLiteral("crm.list"), Json{{"contacts", shownList}});
        TaskWait::result(crm().refresh());
        openDialog();
        QCOMPARE(shown("exportHeading"), heading);
        for (const char* tile : {"exportCsvTile", "exportVcfTile", "copyCsvTile"})
            QCOMPARE(m_window->need(QLatin1String(tile))->property("active").toBool(), count > 0);
        // A marker text, so that a copy made without contacts would show up as a changed
        // clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        io()->copyCsv();
        TaskWait::result(io()->_exportCsv());
        // saveAnswer is left unset, so with contacts the export asks for a path once and ends as a
        // cancel. With none it has to return before asking at all.
        QCOMPARE(m_dialogs->calls.size(), count > 0 ? size_t(1) : size_t(0));
        if (count == 0)
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
    }

    // An export replaces the chosen file with the text of every loaded
    // contact, names only the file in the snack bar, and closes the dialog.
    void exportWritesTheFile_data()
    {
        QTest::addColumn<bool>("vcard");
        QTest::newRow("csv") << false;
        QTest::newRow("vcard") << true;
    }
    void exportWritesTheFile()
    {
        QFETCH(bool, vcard);
        loadContacts();
        openDialog();
        // The target already has content, so an export that appended would fail the check on the
        // first bytes below.
        const QString path = writeFile(QStringLiteral("ancien.txt"), "un ancien contenu bien plus long que rien");
        m_dialogs->saveAnswer = path;
        TaskWait::result(vcard ? io()->_exportVcf() : io()->_exportCsv());
        QCOMPARE(m_dialogs->calls.at(0).title, QStringLiteral("Enregistrer l'export CRM"));
        QCOMPARE(m_dialogs->calls.at(0).suggestedName,
                 vcard ? QStringLiteral("contacts_crm.vcf") : QStringLiteral("contacts_crm.csv"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file must begin with its text, without a UTF-8 byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.startsWith(vcard ? "BEGIN:VCARD\nVERSION:3.0\n" : "Prénom,Nom,Entreprise,"));
        const QByteArray name = crm().contacts().first().lastName().toUtf8();
        QVERIFY(bytes.contains(name));
        // A CSV has one line break for the header and one per contact, so 5 contacts give 6; this
        // holds as long as no field contains a line break. A vCard file has one BEGIN per contact
        // and no header.
        QCOMPARE(bytes.count(vcard ? "BEGIN:VCARD" : "\n"), qsizetype(crm().contacts().size() + (vcard ? 0 : 1)));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Exporté : ancien.txt"));
        QTRY_VERIFY(!dialogOpen());
    }

    // A cancel is not an error: the dialog stays open with an empty message. A failed write also
    // keeps it open, but with the reason shown.
    void exportCancelledOrFailing()
    {
        loadContacts();
        openDialog();
        TaskWait::result(io()->_exportCsv()); // cancelled
        QVERIFY(dialogOpen());
        QCOMPARE(io()->error(), QString());
        // The folder "absent" is never created, so the path cannot be opened for writing.
        m_dialogs->saveAnswer = m_dir.filePath(QStringLiteral("absent/contacts.csv"));
        TaskWait::result(io()->_exportCsv());
        QVERIFY(dialogOpen());
        QVERIFY2(shown("errorText").startsWith(QStringLiteral("Erreur export : ")), qPrintable(shown("errorText")));
        // The prefix "Erreur export : " is 16 characters long, so a longer text proves that a
        // reason follows it.
        QVERIFY(shown("errorText").size() > 16);
    }

    // Both separators have to be recognised whatever system runs the test, so the host's own path
    // rules are not enough. A path without a separator comes back whole.
    void theSnackNamesTheFileOnEverySystem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("slashes") << "/home/marie/exports/contacts_crm.csv";
        QTest::newRow("backslashes") << "C:\\Users\\Marie\\contacts_crm.csv";
        QTest::newRow("bare") << "contacts_crm.csv";
    }
    void theSnackNamesTheFileOnEverySystem()
    {
        QFETCH(QString, path);
        QCOMPARE(CrmImportExport::lastPathPart(path), QStringLiteral("contacts_crm.csv"));
    }

    void copyToTheClipboard()
    {
        loadContacts();
        openDialog();
        m_window->click(m_window->need(QStringLiteral("copyCsvTile")));
        // The expected text is built from the provider's contacts with the same CSV writer, so
        // this checks that the copy is complete and unaltered, not the format itself. The copy is
        // done within the click, while the snack bar and the closing need polling.
        QCOMPARE(QGuiApplication::clipboard()->text(), CrmCsv::toCsv(crm().contacts()));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("CSV copié dans le presse-papier"));
        QTRY_VERIFY(!dialogOpen());
    }

    // Three cards, one a duplicate: the counts in their singular and plural,
    // the duplicate unticked, then every box through "Tout sélectionner".
    void previewOfAVcardFile()
    {
        loadContacts();
        const QString known = JsonUtil::textOr(m_contacts->contacts().front(), "email");
        QVERIFY(!known.isEmpty());
        openDialog();
        // The known address is written in upper case, so the second card counts as a duplicate
        // only if the comparison ignores case.
        m_dialogs->openAnswer = {writeFile(QStringLiteral("carnet.vcf"), threeCards(known.toUpper()))};
        TaskWait::result(io()->_pick(CrmImportExport::Source::vcard));
        QCOMPARE(m_dialogs->calls.at(0).title, QStringLiteral("Choisir un fichier vCard (.vcf)"));
        QCOMPARE(m_dialogs->calls.at(0).extensions, QStringList{QStringLiteral("vcf")});
        QCOMPARE(io()->stage(), QStringLiteral("preview"));
        QTRY_COMPARE(shown("previewTitle"), QStringLiteral("3 contacts trouvés"));
        QCOMPARE(shown("duplicateNotice"), QStringLiteral("1 doublon détecté, décoché par défaut"));
        QCOMPARE(shown("selectionText"), QStringLiteral("2 sélectionnés"));
        QQuickItem* importButton = m_window->need(QStringLiteral("importButton"));
        QCOMPARE(importButton->property("text").toString(), QStringLiteral("Importer (2)"));
        // With 2 of 3 ticked the box is unchecked: it stands for all rows, the duplicate included.
        QVERIFY(!m_window->need(QStringLiteral("selectAllBox"))->property("checked").toBool());

        // The rows: the duplicate names the contact it repeats.
        QTRY_VERIFY(isShown("candidateRow_1"));
        QQuickItem* dup = m_window->need(QStringLiteral("candidateRow_1"));
        QVERIFY(!dup->property("selected").toBool());
        QVERIFY(QmlFind::item(dup, QStringLiteral("candidateSubtitle"))->property("text").toString()
                    .contains(QStringLiteral("≈ ")));

        // A click on a row flips its tick. Rows 0 and 2 were the two selected ones, so the count
        // falls from 2 to 0 and the button is disabled.
        m_window->click(m_window->need(QStringLiteral("candidateRow_0")));
        m_window->click(m_window->need(QStringLiteral("candidateRow_2")));
        QCOMPARE(importButton->property("text").toString(), QStringLiteral("Importer (0)"));
        QVERIFY(!importButton->property("enabled").toBool());
        QCOMPARE(shown("selectionText"), QStringLiteral("0 sélectionné"));
        // The first click goes from 0 to 3 and ticks the duplicate too; the second clears every
        // row again.
        m_window->click(m_window->need(QStringLiteral("selectAllBox")));
        QCOMPARE(importButton->property("text").toString(), QStringLiteral("Importer (3)"));
        QVERIFY(m_window->need(QStringLiteral("selectAllBox"))->property("checked").toBool());
        m_window->click(m_window->need(QStringLiteral("selectAllBox")));
        QCOMPARE(io()->candidates()->selectedCount(), 0);

        // Back to the menu: the candidates are gone.
        m_window->click(m_window->need(QStringLiteral("previewBackButton")));
        QCOMPARE(io()->stage(), QStringLiteral("menu"));
        QCOMPARE(io()->candidates()->rowCount(), 0);
    }

    // The social network's export, picked from its tile: its own file
    // dialog, the header found below the "Notes:" preamble, the position in
    // the notes.
    void previewOfASocialExport()
    {
        loadContacts();
        openDialog();
        // The header is on the fourth line, after a quoted line that itself contains commas.
        // Anne's company also has a comma inside quotes and must stay one field, and her address
        // is expected in lower case. Léa's row has neither address, company nor position and is
        // still a candidate.
        const QByteArray csv =
            "Notes:\r\n\"When exporting your connection data, some e-mail addresses may be missing.\"\r\n\r\n"
            "First Name,Last Name,URL,Email Address,Company,Position,Connected On\r\n"
            "Anne,Lefèvre,https://x/anne,Anne@Exemple.fr,\"Atelier, Lefèvre\",Gérante,01 Mar 2026\r\n"
            "Léa,Roux,https://x/lea,,,,02 Mar 2026\r\n";
        m_dialogs->openAnswer = {writeFile(QStringLiteral("Connections.csv"), csv)};
        m_window->click(m_window->need(QStringLiteral("pickSocialTile")));
        // The click gives no task to wait on, so the stage is polled here, unlike the tests that
        // await _pick().
        QTRY_COMPARE(io()->stage(), QStringLiteral("preview"));
        QCOMPARE(m_dialogs->calls.at(0).title, QStringLiteral("Choisir un export LinkedIn (.csv)"));
        QCOMPARE(m_dialogs->calls.at(0).extensions, QStringList{QStringLiteral("csv")});
        QTRY_COMPARE(shown("previewTitle"), QStringLiteral("2 contacts trouvés"));
        const QList<ImportCandidate> read = io()->candidates()->selected();
        // selected() returns only ticked candidates; two of them means neither row was taken for a
        // duplicate of a loaded contact.
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].company, QStringLiteral("Atelier, Lefèvre"));
        QCOMPARE(read[0].email, QStringLiteral("anne@exemple.fr"));
        QCOMPARE(read[0].notes, QStringLiteral("Poste : Gérante"));
        QTRY_VERIFY(isShown("candidateRow_0"));
        QCOMPARE(QmlFind::item(m_window->need(QStringLiteral("candidateRow_0")),
                               QStringLiteral("candidateSubtitle"))->property("text").toString(),
                 QStringLiteral("anne@exemple.fr · Atelier, Lefèvre"));
    }

    // Files that give no candidate: a message in the menu, nothing else.
    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("message");
        // The byte E8 announces a three-byte UTF-8 sequence, but the "v" after it is not a
        // continuation byte, so the text is invalid. The same byte is "è" in Latin-1, and the file
        // must be refused rather than read that way.
        QTest::newRow("not UTF-8") << QByteArray("BEGIN:VCARD\nN:Lef\xe8vre;Anne\nEND:VCARD\n") << qint64(0)
                                   << "Impossible de lire le fichier : le fichier n'est pas un texte UTF-8 valide";
        QTest::newRow("no card") << QByteArray("Bonjour\n") << qint64(0) << "Aucun contact trouvé dans ce fichier.";
        QTest::newRow("empty") << QByteArray() << qint64(0) << "Aucun contact trouvé dans ce fichier.";
        // Valid cards, so only the size can be the reason for refusal: each takes well over the 16
        // bytes allowed.
        QTest::newRow("too large") << cardsNamed({"Un", "Deux"}) << qint64(16)
                                   << "Impossible de lire le fichier : fichier trop volumineux";
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        QFETCH(QString, message);
        loadContacts();
        openDialog();
        // A limit of 0 in the table means the controller's own limit stays.
        if (limit > 0)
            io()->setMaxFileBytes(limit);
        m_dialogs->openAnswer = {writeFile(QStringLiteral("carnet.vcf"), bytes)};
        TaskWait::result(io()->_pick(CrmImportExport::Source::vcard));
        QCOMPARE(io()->stage(), QStringLiteral("menu"));
        QTRY_VERIFY2(shown("errorText").startsWith(message), qPrintable(shown("errorText")));
    }

    // Five candidates of which two fail: each processed one counted as it
    // goes, the others created with the dialog's fields, the list reloaded
    // after the last, the summary in the plural. One success: singular.
    void importWithFailures_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QString>("imported");
        QTest::addColumn<QString>("failed");
        QTest::newRow("two of five fail") << QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}
                                          << QStringList{"Bravo", "Delta"} << "3 contacts importés" << "2 échecs";
        // Without a failure the failure text is expected to be empty rather than to count 0.
        QTest::newRow("one succeeds") << QStringList{"Alpha"} << QStringList{} << "1 contact importé" << "";
        QTest::newRow("one fails") << QStringList{"Alpha"} << QStringList{"Alpha"} << "0 contact importé"
                                   << "1 échec";
    }
    void importWithFailures()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, failing);
        QFETCH(QString, imported);
        QFETCH(QString, failed);
        loadContacts();
        const size_t before = m_contacts->contacts().size();
        CrmRecords* records = m_contacts.get();
        // Replaces the peer's crm.create: the listed last names get an error reply, the others go
        // to the real records so that the store grows. With five names and two refused, three are
        // added.
        m_link->peer.setHandler(QStringLiteral("crm.create"), [records, failing](const Json& request) -> std::optional<Json> {
            const Json params = request.value("params", Json::object());
            if (failing.contains(JsonUtil::textOr(params, "last_name")))
                return DaemonPeer::errorReply(request, QStringLiteral("Refusé"));
            const StoreOutcome outcome = records->handle(QStringLiteral("crm.create"), params);
            return DaemonPeer::okReply(request, outcome.result);
        });
        openDialog();
        m_dialogs->openAnswer = {writeFile(QStringLiteral("carnet.vcf"), cardsNamed(names))};
        TaskWait::result(io()->_pick(CrmImportExport::Source::vcard));
        QList<int> progress;
        QStringList stages;
        // Connected after the pick, so the change to "preview" is not recorded and the lists begin
        // with the import itself. The frames are cleared for the same reason.
        connect(io(), &CrmImportExport::progressChanged, this, [&] { progress << io()->progress(); });
        connect(io(), &CrmImportExport::stageChanged, this, [&] { stages << io()->stage(); });
        m_link->peer.clearFrames();
        io()->startImport();
        io()->startImport(); // a second press imports nothing twice
        QTRY_COMPARE_WITH_TIMEOUT(io()->stage(), QStringLiteral("done"), 20000);
        // Progress starts with a 0 and then rises by one per candidate, failed or not: five names
        // give 0, 1, 2, 3, 4, 5.
        QList<int> expected{0};
        for (int i = 1; i <= names.size(); ++i)
            expected << i;
        QCOMPARE(progress, expected);
        QCOMPARE(stages, (QStringList{"importing", "done"}));
        QCOMPARE(m_contacts->contacts().size(), before + size_t(names.size() - failing.size()));

        // One request per candidate, in order, then the reload.
        const QStringList methods = m_link->peer.methods();
        // Read with the same index as the method names, so frames.at(i) is the request whose
        // method is methods.at(i).
        const QList<Json> frames = m_link->peer.frameObjects();
        QStringList sent;
        qsizetype lastCreate = -1;
        for (qsizetype i = 0; i < methods.size(); ++i) {
            if (methods.at(i) == QLatin1String("crm.create")) {
                sent << JsonUtil::textOr(frames.at(i)["params"], "last_name");
                lastCreate = i;
            }
        }
        QCOMPARE(sent, names);
        // If no list request follows the last create, indexOf gives -1, which cannot exceed
        // lastCreate.
        QVERIFY(methods.indexOf(QStringLiteral("crm.list"), lastCreate + 1) > lastCreate);
        const Json first = m_link->peer.frameOf(QStringLiteral("crm.create"))->at("params");
        QStringList keys;
        for (auto it = first.begin(); it != first.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order is compared as well as the names, which works because Json keeps its keys in
        // insertion order. Adding a field to the request means adding it here at its place.
        QCOMPARE(keys, (QStringList{"first_name", "last_name", "company", "email", "phone", "notes",
                                    "status", "type_relation", "categorie", "tags", "extra"}));
        QCOMPARE(JsonUtil::textOr(first, "status"), QStringLiteral("prospect"));

        QTRY_COMPARE(shown("importedText"), imported);
        QCOMPARE(shown("failedText"), failed);
        m_window->click(m_window->need(QStringLiteral("doneCloseButton")));
        QTRY_VERIFY(!dialogOpen());
    }

    // Closing the dialog mid-way (Escape, as any other stage allows) stops
    // nothing: every candidate is created and the list reloaded.
    void anImportGoesOnWhenTheDialogCloses()
    {
        loadContacts();
        const size_t before = m_contacts->contacts().size();
        openDialog();
        m_dialogs->openAnswer = {writeFile(QStringLiteral("carnet.vcf"), cardsNamed({"Un", "Deux", "Trois"}))};
        TaskWait::result(io()->_pick(CrmImportExport::Source::vcard));
        m_link->peer.clearFrames();
        io()->startImport();
        // startImport() has changed the stage by the time it returns, so the key press below comes
        // while the import is running.
        QCOMPARE(io()->stage(), QStringLiteral("importing"));
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        // The dialog must be destroyed, not merely hidden; the remaining requests therefore cannot
        // depend on its lifetime.
        QTRY_VERIFY(!m_dialog);
        // The frames were cleared after the first load, so this can only be the reload that ends
        // the import. All three contacts are in the store by then, while the provider's list
        // follows once the reply is read, hence the polling below.
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("crm.list")).is_null());
        QCOMPARE(m_contacts->contacts().size(), before + 3);
        QTRY_COMPARE(crm().contacts().size(), qsizetype(before + 3));
    }

    // The daemon's import: uploaded beside a sandbox file of the same name
    // (never over it), imported, counted, the list reloaded, the dialogs
    // closed and the result shown with at most ten warnings.
    void aDaemonImport()
    {
        loadContacts();
        const QString known = JsonUtil::textOr(m_contacts->contacts().front(), "email");
        m_sandbox->put(QStringLiteral("contacts.csv"), "le fichier de l'agent", 1);
        // Differs in case from the name that would be tried next, so the upload has to skip it and
        // become "contacts (3).csv".
        m_sandbox->put(QStringLiteral("Contacts (2).csv"), "un autre", 1);
        // Semicolons separate the fields and a preamble line comes before the header. Anne and Léa
        // are imported and Paul, whose address is known, is skipped: 2 and 1.
        QByteArray csv = "Notes: export\nPrénom;Nom;Entreprise;Email\n"
                         "Anne;Lefèvre;;anne@exemple.fr\n"
                         "Paul;Connu;;" + known.toUtf8() + "\n"
                         "Léa;Roux;Roux Plomberie;\n";
        // Twelve lines with no name and a fifth cell beyond the four columns. They exceed the ten
        // warnings shown and are not counted among the skipped contacts.
        for (int i = 0; i < 12; ++i)
            csv += ";;;;à rappeler\n";
        m_dialogs->openAnswer = {writeFile(QStringLiteral("contacts.csv"), csv)};
        openDialog();
        m_link->peer.clearFrames();
        m_window->click(m_window->need(QStringLiteral("pickDaemonTile")));
        QTRY_VERIFY(!dialogOpen());
        QCOMPARE(m_dialogs->calls.at(0).title, QStringLiteral("Choisir un CSV QUORVAL / Excel"));
        QCOMPARE(m_dialogs->calls.at(0).extensions, (QStringList{"csv", "xlsx", "xls"}));
        QTRY_VERIFY_WITH_TIMEOUT(isShown("importedRow"), 20000);
        QVERIFY(!m_window->isOpen(QStringLiteral("importProgressDialog")));

        const Json upload = m_link->peer.waitForMethod(QStringLiteral("sandbox.upload_file"));
        QCOMPARE(JsonUtil::textOr(upload.at("params"), "filename"), QStringLiteral("contacts (3).csv"));
        QCOMPARE(JsonUtil::textOr(upload.at("params"), "encoding"), QStringLiteral("base64"));
        // The decoded content equals the file byte for byte, preamble included: nothing is parsed
        // or rewritten before the upload.
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(upload["params"]["content"].get<std::string>())), csv);
        QCOMPARE(m_sandbox->files().front().bytes, QByteArray("le fichier de l'agent"));
        QCOMPARE(JsonUtil::textOr(m_link->peer.waitForMethod(QStringLiteral("crm.import")).at("params"), "filename"),
                 QStringLiteral("contacts (3).csv"));

        // Every result row has a child called "value", so the search starts at the row and not at
        // the window.
        const auto value = [&](const char* row) {
            return QmlFind::item(m_window->need(QLatin1String(row)), QStringLiteral("value"))->property("text").toString();
        };
        QCOMPARE(value("importedRow"), QStringLiteral("2"));
        QCOMPARE(value("skippedRow"), QStringLiteral("1"));
        QCOMPARE(value("totalRow"), QString::number(m_contacts->contacts().size()));
        // The warnings are numbered from 0, so the tenth and last is warning_9.
        QVERIFY(isShown("warning_9"));
        QVERIFY(!m_window->find(QStringLiteral("warning_10")));
        QTRY_COMPARE(crm().contacts().size(), qsizetype(m_contacts->contacts().size()));
    }

    // A failed daemon import is said in the snack bar; the progress dialog
    // closes and the list is reloaded all the same.
    void daemonImportFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << "contacts.csv" << "error" << "Erreur : Quota dépassé";
        // No scripted reply here: the development daemon's import answers by itself. The file
        // holds the same CSV text as the other rows, so it is refused for its name's extension.
        QTest::newRow("no result") << "contacts.xlsx" << ""
                                   << "Échec : Les fichiers Excel ne sont pas lus par ce daemon : enregistrez la feuille en CSV.";
        QTest::newRow("no result, no message") << "contacts.csv" << "bare" << "Échec : Erreur inconnue";
        // The error has to appear within the 20 seconds polled below, so the 30 seconds it names
        // cannot really be waited out; shortWaits takes care of that.
        QTest::newRow("time-out") << "contacts.csv" << "never" << "Erreur : Timeout sur crm.import après 30s";
        QTest::newRow("wrong counts") << "contacts.csv" << "wrong" << "Erreur : ";
    }
    void daemonImportFailures()
    {
        QFETCH(QString, file);
        QFETCH(QString, script);
        QFETCH(QString, message);
        loadContacts();
        if (script == QLatin1String("error"))
            m_link->peer.replyError(QStringLiteral("crm.import"), QStringLiteral("Quota dépassé"));
        else if (script == QLatin1String("bare"))
            m_link->peer.replyWithoutStatus(QStringLiteral("crm.import"));
        // Filled only for the "never" row and declared at function level, so the shortened waits
        // last until the test ends.
        std::optional<ShortReadinessWaits> shortWaits;
        if (script == QLatin1String("never")) {
            m_link->peer.replyNever(QStringLiteral("crm.import"));
            shortWaits.emplace();
        } else if (script == QLatin1String("wrong"))
            m_link->peer.replyOk(QStringLiteral("crm.import"), Json{{"imported", "beaucoup"}});
        m_dialogs->openAnswer = {writeFile(file, "Prénom;Nom\nAnne;Lefèvre\n")};
        openDialog();
        QList<bool> running;
        connect(daemonImport(), &CrmDaemonImport::runningChanged, this,
                [&] { running << daemonImport()->running(); });
        QStringList tones;
        connect(daemonImport(), &CrmDaemonImport::message, this,
                [&](const QString&, const QString& tone) { tones << tone; });
        m_link->peer.clearFrames();
        m_window->click(m_window->need(QStringLiteral("pickDaemonTile")));
        QTRY_VERIFY_WITH_TIMEOUT(m_window->snackText().startsWith(message), 20000);
        // Exactly one start and one end: a failure has to clear the running state too.
        QCOMPARE(running, (QList<bool>{true, false}));
        // A failure is on the default background, not the error colour.
        QCOMPARE(tones, QStringList{QString()});
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("importProgressDialog")));
        QVERIFY(!m_window->isOpen(QStringLiteral("importResultDialog")));
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("crm.list")).is_null());
    }

    // The development daemon's import keeps the follow-ups of the CRM's own
    // export (at local midnight); a date it cannot read is only a warning.
    void devDaemonImportReadsFollowups_data()
    {
        QTest::addColumn<QString>("cell"); // "" for the export of a contact without one
        QTest::addColumn<qint64>("followup"); // 0 for none
        QTest::addColumn<int>("warnings");
        // Computed in the local time zone like the import's own reading, so the expected value
        // fits whatever zone the test runs in.
        const qint64 march1 = QDate(2026, 3, 1).startOfDay().toSecsSinceEpoch();
        // "export" is not a cell's text but tells the test to build the line with the CRM's own
        // CSV writer.
        QTest::newRow("as exported") << "export" << march1 << 0;
        QTest::newRow("none") << "" << qint64(0) << 0;
        QTest::newRow("no leading zeros") << "1/3/2026" << march1 << 0;
        QTest::newRow("no such day") << "31/02/2026" << qint64(0) << 1;
    }
    void devDaemonImportReadsFollowups()
    {
        QFETCH(QString, cell);
        QFETCH(qint64, followup);
        QFETCH(int, warnings);
        QByteArray csv;
        if (cell == QLatin1String("export") || cell.isEmpty()) {
            Json c{{"first_name", "Odile"}, {"last_name", "Suivie"}};
            if (!cell.isEmpty())
                c["next_followup_unix"] = followup + 10 * 3600;
            csv = CrmCsv::toCsv({CrmContact::fromJson(c)}).toUtf8();
        } else {
            csv = "Prénom,Nom,Prochain suivi\nOdile,Suivie," + cell.toUtf8() + "\n";
        }
        const Json result = m_import->importCsv(csv);
        // The contact is imported in every row: an impossible date such as 31/02/2026 costs the
        // follow-up and adds a warning, nothing more.
        QCOMPARE(result.value("imported", 0), 1);
        QCOMPARE(int(result.at("errors").size()), warnings);
        const auto found = std::find_if(m_contacts->contacts().begin(), m_contacts->contacts().end(),
                                        [](const Json& c) { return JsonUtil::textOr(c, "last_name") == u"Suivie"; });
        QVERIFY(found != m_contacts->contacts().end());
        const Json& due = found->at("next_followup_unix");
        // A missing follow-up is stored as null and is read as the table's 0.
        QCOMPARE(due.is_null() ? qint64(0) : due.get<qint64>(), followup);
    }

    // Offline, the pick is followed by a message and the dialog stays.
    void daemonImportOffline()
    {
        loadContacts();
        m_dialogs->openAnswer = {writeFile(QStringLiteral("contacts.csv"), "Prénom;Nom\nAnne;Lefèvre\n")};
        openDialog();
        CrmImportExport* dialogState = io();
        // A separate provider that is never connected, given to an import made here. The
        // registry's link stays up, so the absence of an upload comes from the provider that was
        // passed in.
        DaemonProvider offline;
        CrmDaemonImport daemonImport(&offline, &HolderRegistry::instance().sandbox(), &crm(), nullptr);
        QString said;
        connect(&daemonImport, &CrmDaemonImport::message, this, [&](const QString& text) { said = text; });
        m_link->peer.clearFrames();
        TaskWait::result(daemonImport._start(dialogState));
        QCOMPARE(said, QStringLiteral("Daemon non connecté."));
        QVERIFY(dialogOpen());
        QVERIFY(!m_link->peer.frameOf(QStringLiteral("sandbox.upload_file")));
    }

    void freeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("free");
        QTest::newRow("free") << "contacts.csv" << QStringList{"autre.csv"} << "contacts.csv";
        // The comparison ignores case, but the result keeps the spelling asked for. Numbering
        // starts at 2, the existing file being the first.
        QTest::newRow("taken, any case") << "contacts.csv" << QStringList{"CONTACTS.csv"} << "contacts (2).csv";
        // The number goes before the last dot only, so the stem is "a.b"; 2 is taken, which leaves
        // 3.
        QTest::newRow("numbers taken") << "a.b.xlsx" << QStringList{"a.b.xlsx", "a.b (2).xlsx"} << "a.b (3).xlsx";
        QTest::newRow("no extension") << "contacts" << QStringList{"contacts"} << "contacts (2)";
    }
    void freeNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, free);
        QCOMPARE(CrmDaemonImport::freeName(name, taken), free);
    }
};

// The class declares Q_OBJECT in a .cpp file, so moc's output has to be included after it; without
// that its meta-object would be missing at link time.
QUORVAL_TEST_MAIN(TestCrmImportExport)
#include "test_crm_import_export.moc"
