/*
 * Exercises the CoffreProvider through request and reply frames and compares its document list,
 * error text and results with what the test peer received. A VaultFixture, built anew by each
 * provider test, joins the peer, the CoffreRecords that answer on it, a scripted file dialog and
 * the provider, already loaded once. A test usually notes the number of frames, starts an
 * operation, waits for its task and then looks at the frames after that mark. A scripted reply is
 * set before the request it answers and takes the place of the records' answer. The last two tests
 * call CoffreRecords directly.
 */
#include "coffre_records.h"
#include "core/models/reply_shape.h"
#include "core/providers/coffre_provider.h"
#include "sandbox/scripted_dialogs.h"
#include "settings/holder_fixture.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The vault holder on a live link to the test peer serving the development
// daemon's vault: loading, uploads, changes, deletions, the analysis and the
// download, their failures, the offline operations and the change of
// account; and the development daemon's analysis and export.
namespace {

// Fixed, so that dates taken from the clock can be compared: the analysis of a text without a date
// must give exactly this number.
constexpr qint64 kNow = 1767225600; // 1 January 2026

// The members are built in this order and destroyed in reverse. storage comes before records,
// which needs its path, and vault after both. On the way out vault goes first, while the records,
// the folder and the daemon it was built on still exist.
struct VaultFixture : HolderFixture {
    QTemporaryDir storage;
    CoffreRecords records{{}, [] { return kNow; }, storage.path()};
    std::unique_ptr<CoffreProvider> vault;
    // Not owned: FileDialogs holds the object from setInstance() on. The pointer is good until the
    // destructor installs a null instance; the tests use it to set answers and to read the
    // recorded calls.
    ScriptedDialogs* dialogs = nullptr;

    VaultFixture()
    {
        // The handlers must be on the peer before the refresh() below, whose coffre.list they
        // answer.
        records.install(peer);
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        FileDialogs::setInstance(std::move(scripted));
        vault = std::make_unique<CoffreProvider>(*daemon);
        TaskWait::result(vault->refresh());
        // An empty list counts as not ready, so QVERIFY(f.ready) stops a test before it calls
        // first() on a list without elements.
        ready = ready && !vault->documents().isEmpty();
    }
    ~VaultFixture() { FileDialogs::setInstance(nullptr); }

    // Counts the requests for a method from index `from` on. Callers take that index from
    // peer.frames().size() before they act, so methods() must hold one entry per frame, in the
    // same order. Without the mark, the coffre.list sent by the fixture itself would be counted
    // too.
    int count(const QString& method, int from) const
    {
        int n = 0;
        const QStringList methods = peer.methods();
        for (int i = from; i < methods.size(); ++i)
            n += methods[i] == method;
        return n;
    }
    // The link does not notice at once that the peer closed its side, so this waits until it
    // reports the loss. An operation started sooner could still find the link connected and take
    // another path than the offline one.
    void goOffline()
    {
        peer.closeClients();
        QVERIFY(QTest::qWaitFor([&] { return !daemon->isConnected(); }));
    }
    // Creates or overwrites a file in the storage folder and returns its full path. The QFile
    // closes as the function returns, so the bytes are written out before a dialog answer names
    // the file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(storage.path()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Gives an empty string when no error is set, so a comparison fails with a readable difference
    // and no empty optional is dereferenced.
    QString errorText() const { return vault->error().value_or(QString()); }
};

} // namespace

class TestCoffreProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Builds and destroys one whole fixture before the first test, so that whatever is set up once
    // per process is done by then.
    void initTestCase() { VaultFixture warmUp; }

    void theVaultLoadsAndSkipsAnUnreadableDocument()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        QCOMPARE(f.vault->documents().size(), qsizetype(f.records.documents().size()));
        QVERIFY(!f.vault->error());
        // "Tous" is every document; a category keeps its own, in order.
        QCOMPARE(f.vault->byCategorie(QString()), f.vault->documents());
        for (const CoffreDocument& d : f.vault->byCategorie(QStringLiteral("contrat")))
            QCOMPARE(d.categorie(), QStringLiteral("contrat"));

        // Three documents are sent. 'b' has a number as its name and is dropped, which leaves 2;
        // 'a' keeps its unknown category; 'c' has none and is read as 'autre', where it stands
        // alone. One unreadable entry must neither fail the list nor set an error.
        f.peer.replyOk(QStringLiteral("coffre.list"),
                       quotedJson("{'documents':[{'id':'a','categorie':'archives'},"
                                  "{'id':'b','nom':5},{'id':'c'}]}"));
        TaskWait::result(f.vault->refresh());
        QCOMPARE(f.vault->documents().size(), qsizetype(2));
        QCOMPARE(f.vault->byCategorie(QString()).first().categorie(), QStringLiteral("archives"));
        // "archives" is none of the five: under "Tous" only.
        QCOMPARE(f.vault->byCategorie(QStringLiteral("autre")).size(), qsizetype(1));
        QCOMPARE(f.vault->byCategorie(QStringLiteral("autre")).first().id(), QStringLiteral("c"));
        QVERIFY(!f.vault->error());
    }

    // An empty error column means that some error must be set, without fixing its text.
    void aFailedListKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << "error" << "Base indisponible";
        QTest::newRow("timed out") << "never" << "Timeout sur coffre.list après 60s";
        QTest::newRow("documents not a list") << "shape" << "";
    }

    // The rows fail at different stages: a refusal by the daemon, no answer at all, and an
    // accepted reply whose 'documents' is a string. In each, the earlier list must survive, an
    // error must be set and the loading flag must be down again, or the holder would look busy for
    // good.
    void aFailedListKeepsTheOldOne()
    {
        QFETCH(QString, script);
        QFETCH(QString, error);
        VaultFixture f;
        QVERIFY(f.ready);
        const QList<CoffreDocument> before = f.vault->documents();
        const QString method = QStringLiteral("coffre.list");
        // Filled only for the row without an answer, and alive until the test returns, so it
        // covers the refresh below. The expected message still says 60s: its text does not follow
        // the shortened wait.
        std::optional<ShortReadinessWaits> shortWaits;
        if (script == QLatin1String("error")) {
            f.peer.replyError(method, QStringLiteral("Base indisponible"));
        } else if (script == QLatin1String("never")) {
            f.peer.replyNever(method);
            shortWaits.emplace();
        } else {
            f.peer.replyOk(method, quotedJson("{'documents':'aucun'}"));
        }
        TaskWait::result(f.vault->refresh());
        QCOMPARE(f.vault->documents(), before);
        QVERIFY(f.vault->error());
        if (!error.isEmpty())
            QCOMPARE(*f.vault->error(), error);
        QVERIFY(!f.vault->isLoading());
    }

    // The name is cut at the last dot only: 'facture.2024.PDF' gives the name 'facture.2024' and
    // the extension 'pdf' in lower case. The reload belongs to the operation, so when the task
    // ends exactly one coffre.list has been sent and the list already holds the new document.
    void anUploadSendsTheFileAndReloads()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const QByteArray bytes = CoffreRecords::samplePdf({"Point P", "Total TTC : 12,50 €"});
        f.dialogs->openAnswer = {f.writeFile(QStringLiteral("facture.2024.PDF"), bytes)};
        const int from = f.peer.frames().size();
        const std::optional<CoffreDocument> doc =
            TaskWait::result(f.vault->pickAndUpload(QStringLiteral("facture_fournisseur")));
        QVERIFY(doc);
        QCOMPARE(doc->nom(), QStringLiteral("facture.2024"));
        QCOMPARE(doc->extension(), QStringLiteral("pdf"));
        const Json params = f.peer.frameOf(QStringLiteral("coffre.add"), from)->at("params");
        // The keys are compared in the order they are stored, which works because Json keeps them
        // as inserted; sorted, 'categorie' would come first.
        QStringList keys;
        for (auto it = params.begin(); it != params.end(); ++it)
            keys << fromStd(it.key());
        QCOMPARE(keys, (QStringList{"nom", "extension", "data_b64", "categorie", "notes",
                                    "date_unix", "tags"}));
        QCOMPARE(QByteArray::fromStdString(params["data_b64"].get<std::string>()), bytes.toBase64());
        QCOMPARE_JSON(params["tags"], Json::array());
        QCOMPARE(f.count(QStringLiteral("coffre.list"), from), 1);
        QCOMPARE(f.vault->documents().size(), qsizetype(f.records.documents().size()));
        // The stored file is a real copy that the download finds.
        QVERIFY(QFile::exists(doc->chemin()));
    }

    // The file passes several hurdles: the pick, the size, the reading and finally the link. Each
    // step below fails at a different one, and none of them yields a document.
    void aPickedFileIsCheckedBeforeItIsSent()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        // Cancelled: nothing.
        QVERIFY(!TaskWait::result(f.vault->pickAndUpload(QStringLiteral("autre"))));
        // openAnswer is still unset, which the scripted dialog treats as cancelled; the call
        // itself is recorded all the same.
        QCOMPARE(f.dialogs->calls.size(), size_t(1));
        QVERIFY(!f.vault->error());

        // Too large: refused before it is read, nothing sent.
        QFile big(QDir(f.storage.path()).filePath(QStringLiteral("gros.zip")));
        // resize() gives the file its length without writing content. One byte above the limit is
        // enough to be refused.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(CoffreProvider::kMaxUploadBytes + 1));
        big.close();
        f.dialogs->openAnswer = {big.fileName()};
        const int from = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.vault->pickAndUpload(QStringLiteral("autre"))));
        QCOMPARE(f.errorText(), QStringLiteral("Fichier trop volumineux (max 10 Mo) : gros.zip"));
        QCOMPARE(f.count(QStringLiteral("coffre.add"), from), 0);

        // Gone since it was picked.
        f.dialogs->openAnswer = {QDir(f.storage.path()).filePath(QStringLiteral("parti.pdf"))};
        QVERIFY(!TaskWait::result(f.vault->pickAndUpload(QStringLiteral("autre"))));
        QCOMPARE(f.errorText(), QStringLiteral("Impossible de lire le fichier."));

        // Offline: the dialog still opens, then the link's message.
        f.goOffline();
        // A small, readable file, so that the missing link is the only reason left to fail.
        f.dialogs->openAnswer = {f.writeFile(QStringLiteral("LISEZMOI"), "texte")};
        QVERIFY(!TaskWait::result(f.vault->pickAndUpload(QStringLiteral("autre"))));
        QCOMPARE(f.errorText(), QStringLiteral("Daemon non connecté"));
    }

    void aChangeSendsTheIdFirstAndReloads()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const QString id = f.vault->documents().first().id();
        const int from = f.peer.frames().size();
        // The empty notes and the second 'a' must reach the daemon as they are: neither is dropped
        // or merged on the way, as the tags read back show.
        const Json fields = quotedJson(
            "{'nom':'Bail','categorie':'contrat','notes':'','tags':['a','b','a'],'date_unix':86400}");
        const std::optional<CoffreDocument> doc = TaskWait::result(f.vault->updateDocument(id, fields));
        QVERIFY(doc);
        QCOMPARE(doc->nom(), QStringLiteral("Bail"));
        QCOMPARE(doc->tags(), (QStringList{"a", "b", "a"}));
        // Built in the order the request must have: the id, then the fields as the caller ordered
        // them.
        Json expected = Json::object();
        expected["id"] = id.toStdString();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            expected[it.key()] = it.value();
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("coffre.update"), from)->at("params"), expected);
        QCOMPARE(f.count(QStringLiteral("coffre.list"), from), 1);

        // Refused: none, the message kept, no reload.
        const int again = f.peer.frames().size();
        QVERIFY(!TaskWait::result(f.vault->updateDocument(QStringLiteral("cf_x"), fields)));
        QCOMPARE(f.errorText(), QStringLiteral("Document introuvable"));
        QCOMPARE(f.count(QStringLiteral("coffre.list"), again), 0);

        // Offline: none, with the link's message.
        f.goOffline();
        QVERIFY(!TaskWait::result(f.vault->updateDocument(id, fields)));
        QCOMPARE(f.errorText(), QStringLiteral("Daemon non connecté"));
    }

    // The provider takes the document out of its own list once the daemon has accepted, which is
    // why no coffre.list may follow. Deleting the same id again is refused by the records, which
    // no longer hold it. The scripted acceptance then replaces their refusal, and the list must
    // stay at before - 1.
    void aDeletionLeavesTheListWithoutReload()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const qsizetype before = f.vault->documents().size();
        const QString id = f.vault->documents().first().id();
        const int from = f.peer.frames().size();
        QVERIFY(TaskWait::result(f.vault->deleteDocument(id)));
        QCOMPARE(f.vault->documents().size(), before - 1);
        QCOMPARE(f.count(QStringLiteral("coffre.list"), from), 0);
        // Refused: false and the daemon's message; an id the list does not
        // hold but the daemon accepts changes nothing.
        QVERIFY(!TaskWait::result(f.vault->deleteDocument(id)));
        QCOMPARE(f.errorText(), QStringLiteral("Document introuvable"));
        f.peer.replyOk(QStringLiteral("coffre.delete"));
        QVERIFY(TaskWait::result(f.vault->deleteDocument(QStringLiteral("cf_x"))));
        QCOMPARE(f.vault->documents().size(), before - 1);
    }

    void anOpeningSendsTheIdAndKeepsAFailure()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const QList<CoffreDocument> before = f.vault->documents();
        const QString id = before.first().id();
        int from = f.peer.frames().size();
        TaskWait::result(f.vault->openDocument(id));
        Json expected = Json::object();
        expected["id"] = toStd(id);
        QCOMPARE_JSON(f.peer.frameOf(QStringLiteral("coffre.open"), from)->at("params"), expected);
        QVERIFY(!f.vault->error());

        // Refused: the daemon's message kept, the list as it was.
        TaskWait::result(f.vault->openDocument(QStringLiteral("cf_x")));
        QCOMPARE(f.errorText(), QStringLiteral("Document introuvable"));
        QCOMPARE(f.vault->documents(), before);

        // Offline: nothing sent, and the earlier message stays.
        f.goOffline();
        // Unlike updateDocument(), openDocument() does not report a missing link: the error is
        // still the refusal from the step before, and the new mark shows that no frame went out.
        from = f.peer.frames().size();
        TaskWait::result(f.vault->openDocument(id));
        QCOMPARE(f.count(QStringLiteral("coffre.open"), from), 0);
        QCOMPARE(f.errorText(), QStringLiteral("Document introuvable"));
    }

    // The first analysis is read from the PDF by the records: '1 234,56 €' becomes 1234.56 and the
    // first line becomes the ledger label. In the scripted replies after it, a failure shows in
    // the 'error' member of the body and not as a refused request.
    void theAnalysisAndItsFailures()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const QByteArray pdf =
            CoffreRecords::samplePdf({"Würth France", "Facture du 12/03/2026", "Total TTC : 1 234,56 €"});
        const std::optional<Json> analysis = TaskWait::result(f.vault->analyzePdf(pdf));
        QVERIFY(analysis);
        QCOMPARE((*analysis)["montant_ttc"].get<double>(), 1234.56);
        QCOMPARE((*analysis)["categorie"].get<std::string>(), "facture_fournisseur");
        QCOMPARE((*analysis)["libelle_tresorerie"].get<std::string>(), "Würth France");

        // An error object: its message, else the fixed text.
        f.peer.replyWithoutStatus(QStringLiteral("coffre.analyze_pdf"),
                                  quotedJson("{'error':{'message':'PDF chiffré'}}"));
        QVERIFY(!TaskWait::result(f.vault->analyzePdf(pdf)));
        QCOMPARE(f.errorText(), QStringLiteral("PDF chiffré"));
        f.peer.replyWithoutStatus(QStringLiteral("coffre.analyze_pdf"), quotedJson("{'error':{}}"));
        QVERIFY(!TaskWait::result(f.vault->analyzePdf(pdf)));
        QCOMPARE(f.errorText(), QStringLiteral("Erreur analyse PDF"));
        // No result: none, and no failure kept.
        f.peer.replyWithoutStatus(QStringLiteral("coffre.analyze_pdf"), Json::object());
        // The error left by the step before must be gone: an analysis without a result returns
        // none and clears the earlier 'Erreur analyse PDF'.
        QVERIFY(!TaskWait::result(f.vault->analyzePdf(pdf)));
        QVERIFY(!f.vault->error());

        f.goOffline();
        QVERIFY(!TaskWait::result(f.vault->analyzePdf(pdf)));
        // This message ends with a full stop; the one for uploads and changes does not.
        QCOMPARE(f.errorText(), QStringLiteral("Daemon non connecté."));
    }

    void aDownloadCopiesTheStoredFile()
    {
        VaultFixture f;
        QVERIFY(f.ready);
        const CoffreDocument doc = f.vault->documents().first();
        QTemporaryDir out;
        const QString target = QDir(out.path()).filePath(QStringLiteral("copie.pdf"));
        QFile old(target);
        // The target already exists with other content, so the comparison at the end also proves
        // that the download replaces it.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("ancien") > 0);
        old.close();
        f.dialogs->saveAnswer = target;
        f.goOffline(); // the download needs no link
        QCOMPARE(TaskWait::result(f.vault->downloadDocument(doc)), std::optional<QString>(target));
        // A reference into the list of calls: it is read here, before the next download can add an
        // entry and move the elements.
        const ScriptedDialogs::Call& call = f.dialogs->calls.back();
        QCOMPARE(call.title, QStringLiteral("Enregistrer \"%1.pdf\" sous…").arg(doc.nom()));
        QCOMPARE(call.suggestedName, doc.nom() + QStringLiteral(".pdf"));
        QFile copy(target);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QFile stored(doc.chemin());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), stored.readAll());

        // Cancelled: nothing kept.
        f.dialogs->saveAnswer.reset();
        QVERIFY(!TaskWait::result(f.vault->downloadDocument(doc)));
        QVERIFY(!f.vault->error());
        // The stored file is gone: no dialog.
        QFile::remove(doc.chemin());
        // Taken after the cancelled download, whose dialog was counted too.
        const size_t calls = f.dialogs->calls.size();
        QVERIFY(!TaskWait::result(f.vault->downloadDocument(doc)));
        QCOMPARE(f.errorText(), QStringLiteral("Fichier introuvable : ") + doc.chemin());
        QCOMPARE(f.dialogs->calls.size(), calls);
    }

    void aReplyForTheAccountThatLeftIsDropped_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("list") << "coffre.list";
        QTest::newRow("change") << "coffre.update";
        QTest::newRow("deletion") << "coffre.delete";
    }

    // An answer that arrives after a change of account must neither touch the new account's list
    // nor count as a success. So the request is held at the peer, the other account signs in, and
    // only then is the old request answered.
    void aReplyForTheAccountThatLeftIsDropped()
    {
        QFETCH(QString, method);
        VaultFixture f;
        QVERIFY(f.ready);
        HeldRequests held;
        held.install(f.peer, method);
        const QString id = f.vault->documents().first().id();
        // Empty for the list row. The provider and the id are passed to the lambdas as parameters
        // and not captured: parameters are copied into the coroutine's own frame, while captures
        // would die with the temporary lambda at the end of the statement, before the held reply
        // arrives.
        std::optional<QCoro::Task<bool>> outcome;
        if (method == QLatin1String("coffre.list"))
            f.vault->refresh();
        else if (method == QLatin1String("coffre.delete"))
            outcome = [](CoffreProvider* p, QString i) -> QCoro::Task<bool> {
                co_return co_await p->deleteDocument(i);
            }(f.vault.get(), id);
        else
            outcome = [](CoffreProvider* p, QString i) -> QCoro::Task<bool> {
                co_return (co_await p->updateDocument(i, Json::object())).has_value();
            }(f.vault.get(), id);
        // The request must have reached the peer before the account changes; otherwise there would
        // be nothing from the old account to answer.
        QVERIFY(QTest::qWaitFor([&] { return held.requests.size() == 1; }));

        // Another account signs in: its vault starts empty, and the reply
        // asked for by the one before changes nothing.
        f.peer.replyOk(QStringLiteral("coffre.list"), quotedJson("{'documents':[{'id':'b1'}]}"));
        f.identity.signIn(QStringLiteral("uid-2"));
        QVERIFY(f.vault->documents().isEmpty());
        // One reply serves the three rows: 'documents' for a list, 'id' for a change, and the
        // accepted status for a deletion. 'a1' must not appear in the list.
        f.peer.answer(held.requests[0],
                      DaemonPeer::okReply(held.requests[0],
                                          quotedJson("{'documents':[{'id':'a1'}],'id':'a1'}")));
        // The daemon accepted, yet the caller must get false, or no document for a change. A Task
        // can only be moved, hence std::move.
        if (outcome)
            QVERIFY(!TaskWait::result(std::move(*outcome)));
        QVERIFY(QTest::qWaitFor([&] {
            return f.vault->documents().size() == 1 && !f.vault->isLoading();
        }, 10000));
        QCOMPARE(f.vault->documents().first().id(), QStringLiteral("b1"));
        QVERIFY(!f.vault->error());
    }

    void theDevelopmentAnalysisReadsThePdfText_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("expected"); // the members that must match
        QTest::newRow("a supplier invoice")
            << QStringList{"Point P", "Facture n° 88213 du 05/02/2026", "Total TTC : 312,40 €"}
            << QByteArray("{'categorie':'facture_fournisseur','montant_ttc':312.4,"
                          "'libelle_tresorerie':'Point P','type_flux':'sortie'}");
        // The first line holds the word 'Total' without a number; the amount comes from the last
        // line, written with a point and without 'TTC'.
        QTest::newRow("a fuel receipt")
            << QStringList{"Station Total", "Ticket du 10/01/2026", "TOTAL 96.90"}
            << QByteArray("{'categorie':'note_frais','montant_ttc':96.9,"
                          "'categorie_tresorerie':'déplacement'}");
        QTest::newRow("no amount, no date")
            << QStringList{"Extrait Kbis"} << QByteArray("{'categorie':'autre','date_unix':1767225600}");
    }

    // Only the members named in the row are compared, except that the presence of montant_ttc must
    // agree both ways: 'Extrait Kbis' has no amount, so the key must be missing and not 0. Without
    // a date in the text, date_unix falls back to the clock.
    void theDevelopmentAnalysisReadsThePdfText()
    {
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, expected);
        const Json analysis = CoffreRecords::analyse(CoffreRecords::samplePdf(lines), kNow);
        const Json want = quotedJson(expected.constData());
        for (auto it = want.begin(); it != want.end(); ++it)
            QCOMPARE_JSON(analysis[it.key()], it.value());
        QCOMPARE(analysis.contains("montant_ttc"), want.contains("montant_ttc"));
    }

    void theDevelopmentExportWritesAFolder()
    {
        QTemporaryDir storage;
        QTemporaryDir destination;
        // Here the records get sources: the first returns invoices and quotes together, told apart
        // by type_doc, the second the ledger entries. One of each gives the three counts of 1
        // below.
        CoffreRecords records(
            {[] {
                 return quotedJson("[{'type_doc':'facture','numero':'FAC-1','client_nom':'Roux; fils',"
                                   "'lignes':[{'quantite':2,'prix_unitaire_ht':50,'taux_tva':20}]},"
                                   "{'type_doc':'devis','numero':'DEV-1'}]");
             },
             [] { return quotedJson("[{'type_flux':'entree','montant':120,'libelle':'Paiement'}]"); }},
            [] { return kNow; }, storage.path());
        const StoreOutcome out = records.handle(
            QStringLiteral("export.comptabilite"), Json{{"destination", destination.path().toStdString()}});
        QVERIFY(!out.error);
        QCOMPARE(out.result["factures_count"].get<int>(), 1);
        QCOMPARE(out.result["devis_count"].get<int>(), 1);
        QCOMPARE(out.result["tresorerie_count"].get<int>(), 1);
        QCOMPARE(out.result["documents_count"].get<size_t>(), records.documents().size());
        const QDir folder(fromStd(out.result["chemin"].get<std::string>()));
        QVERIFY(folder.exists(QStringLiteral("tresorerie.csv")));
        // Stored files may lie beside the CSV files or in the 'documents' subfolder, so the sum
        // over both has to match. A QDir on a missing folder lists nothing and adds 0.
        QCOMPARE(folder.entryList({"*.pdf"}, QDir::Files).size() +
                     QDir(folder.filePath(QStringLiteral("documents"))).entryList(QDir::Files).size(),
                 qsizetype(records.documents().size()));
        QFile factures(folder.filePath(QStringLiteral("factures.csv")));
        QVERIFY(factures.open(QIODevice::ReadOnly));
        // 2 x 50 = 100 before tax, plus 20 % gives 120.00. The invoice has no date, which is
        // written as 01/01/1970, and the client's name is quoted because it contains the separator
        // ';'.
        QVERIFY(factures.readAll().contains("FAC-1;01/01/1970;\"Roux; fils\";;;120.00"));

        const StoreOutcome missing = records.handle(QStringLiteral("export.comptabilite"),
                                                    Json{{"destination", "/nulle/part"}});
        QVERIFY(missing.error);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it, or its
// meta-object code would be missing at link time.
QUORVAL_TEST_MAIN(TestCoffreProvider)
#include "test_coffre_provider.moc"
