/*
 * Checks the vault screen's logic with literal inputs and expected values, with no window and no
 * real launch of a folder. JSON written with single quotes goes through quotedJson and becomes
 * documents, dialog states or summaries, whose results are then compared with exact French texts,
 * numbers or lists. Tests with many cases take their rows from a slot of the same name ending in
 * _data. Two pieces of shared state are replaced while a test runs: the clock, which cleanup puts
 * back, and the launcher, which is held by a local object.
 */
#include "core/clock.h"
#include "core/platform/link_policy.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/task_wait.h"
#include "support/test_main.h"
#include "ui/screens/vault/coffre_export.h"
#include "ui/screens/vault/coffre_screen_state.h"
#include "ui/screens/vault/pdf_import_dialog_state.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

// What the vault screen computes without the link (Europe/Paris): the
// search, the folder of a saved path, the deletion's question, the import
// dialog's starting values and its check, the export's summary and its
// e-mail to the accountant (a golden text), and the door to local folders.
namespace {

CoffreDocument document(const char* json)
{
    return CoffreDocument::fromJson(quotedJson(json));
}

// Reduces a result to its ids, in order, so a comparison checks both which documents were kept and
// their sequence.
QStringList idsOf(const QList<CoffreDocument>& documents)
{
    QStringList ids;
    for (const CoffreDocument& d : documents)
        ids << d.id();
    return ids;
}

} // namespace

// Qt Test runs the private slots as tests. A _data slot fills the table first, and its column
// names must match the QFETCH names in the test.
class TestCoffreViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this after each test function and each data row, even when a comparison has failed
    // and returned early, so a fixed time can't leak into the next test.
    void cleanup() { Clock::setNowSource(nullptr); }

    void theSearchLooksAtNamesNotesAndTagsOnly()
    {
        const QList<CoffreDocument> documents{
            document("{'id':'tag','nom':'Reçu','tags':['client','Facture-2024']}"),
            document("{'id':'name','nom':'facturation mars'}"),
            document("{'id':'ext','nom':'scan','extension':'facture'}"),
            document("{'id':'notes','nom':'Bail','notes':'Voir la FACTURE jointe'}"),
            document("{'id':'cat','nom':'Achat','categorie':'facture_fournisseur'}")};
        // Case is ignored: 'Facture-2024' and 'FACTURE' both match. 'facturation' doesn't contain
        // 'facture', and the matches in 'ext' and 'cat' lie in the extension and the category,
        // which aren't searched.
        QCOMPARE(idsOf(CoffreScreenState::filtered(documents, QStringLiteral("facture"))),
                 (QStringList{"tag", "notes"}));
        // The shorter text also reaches 'facturation', so 'name' joins the result at its place in
        // the input order.
        QCOMPARE(idsOf(CoffreScreenState::filtered(documents, QStringLiteral("FACTUR"))),
                 (QStringList{"tag", "name", "notes"}));
        // An empty search filters nothing.
        QCOMPARE(CoffreScreenState::filtered(documents, QString()), documents);
    }

    void theFolderOfASavedPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("windows") << "C:\\Docs\\copie.pdf" << "C:\\Docs";
        QTest::newRow("unix") << "/home/a/copie.pdf" << "/home/a";
        // The C++ literal holds one backslash. The path is cut there although a slash comes later,
        // which gives '/srv/x' and not '/srv/x\y'.
        QTest::newRow("backslash wins") << "/srv/x\\y/copie.pdf" << "/srv/x";
        // Cutting before the slash would leave an empty text, so the root keeps its slash; empty
        // is the answer for a bare name.
        QTest::newRow("root") << "/copie.pdf" << "/";
        QTest::newRow("bare name") << "copie.pdf" << "";
    }

    void theFolderOfASavedPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(CoffreScreenState::folderOf(path), folder);
    }

    void theQuestionBeforeADeletion()
    {
        QCOMPARE(CoffreScreenState::deleteText(QVariant::fromValue(
                     document("{'nom':'Bail atelier','extension':'pdf','taille_octets':0}"))),
                 QStringLiteral("\"Bail atelier.pdf\" sera supprimé définitivement (0 o)."));
        // 3407872 / 1048576 is exactly 3.25, so this row also fixes the rounding: a half goes up
        // to 3.3, where rounding to even would show 3.2.
        QCOMPARE(CoffreScreenState::deleteText(QVariant::fromValue(
                     document("{'nom':'photo','extension':'jpg','taille_octets':3407872}"))),
                 QStringLiteral("\"photo.jpg\" sera supprimé définitivement (3.3 Mo)."));
        QCOMPARE(CoffreScreenState::emptyText(0), QStringLiteral("Aucun document dans le coffre"));
        QCOMPARE(CoffreScreenState::emptyText(3),
                 QStringLiteral("Aucun document dans cette catégorie"));
    }

    void theImportStartsFromTheAnalysis_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("analysis");
        // nom|tags|notes|categorie index|montant|ticked|flux index|treso category|libelle
        QTest::addColumn<QString>("expected");
        // Tags that are numbers or booleans are turned into text and joined with a comma and a
        // space. The amount gets two decimals, so 89.9 becomes '89.90'.
        QTest::newRow("all given")
            << "scan.pdf"
            << "{'nom':'Facture Martin','tags':['fournisseur',2026,true],'notes':'n',"
               "'categorie':'facture_fournisseur','date_unix':1768345200.9,'type_flux':'sortie',"
               "'montant_ttc':89.9,'libelle_tresorerie':'Martin','categorie_tresorerie':'fournitures'}"
            << "Facture Martin|fournisseur, 2026, true|n|1|89.90|1|0|fournitures|Martin";
        // With nothing given, the name and the label both come from the file name, the category is
        // index 4, the flow is 0 and the booking isn't ticked.
        QTest::newRow("nothing: the file's base name")
            << "Facture.PDF" << "{}" << "Facture|||4||0|0|autre|Facture";
        QTest::newRow("no dot in the name") << "LISEZMOI" << "{'nom':''}" << "LISEZMOI|||4||0|0|autre|LISEZMOI";
        // The flow is compared with its case, so 'Entree' stays at index 0. The double 2.675 lies
        // slightly below its decimal value and plain formatting could print 2.67; the expected
        // text is 2.68. An amount alone is enough to tick the booking.
        QTest::newRow("Entree is no income") << "a.pdf" << "{'type_flux':'Entree','montant_ttc':2.675}"
                                             << "a|||4|2.68|1|0|autre|a";
        // 'loyer' belongs to the expenses, so on an income it becomes 'autre'. Without an amount
        // the booking stays unticked, even though a flow is given.
        QTest::newRow("an expense category on an income")
            << "a.pdf" << "{'type_flux':'entree','categorie_tresorerie':'loyer','categorie':'facture'}"
            << "a|||4||0|1|autre|a";
        // A value of the wrong type isn't converted: the text '12' gives no amount and no tick.
        // Only the last extension is dropped, so 'a.b.pdf' gives 'a.b'.
        QTest::newRow("wrong types count as absent")
            << "a.b.pdf"
            << "{'nom':7,'tags':'x','notes':[],'date_unix':'hier','montant_ttc':'12',"
               "'categorie':{'id':'contrat'},'type_flux':1}"
            << "a.b|||4||0|0|autre|a.b";
    }

    void theImportStartsFromTheAnalysis()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, analysis);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 1, 20), QTime(10, 30, 15));
        // The time must be fixed before the form is built, because the form takes its default date
        // from the clock. The lambda holds its own copy of the time, so it stays valid after this
        // function returns.
        Clock::setNowSource([now] { return now; });
        const PdfImportDialogState form(fileName, quotedJson(analysis.toUtf8().constData()));
        // The fields are joined into one text so that a row needs a single expected value and a
        // failure shows the whole form at once.
        const QString got = QStringList{form.nom(),
                                        form.tagsText(),
                                        form.notes(),
                                        QString::number(form.categorieIndex()),
                                        form.montant(),
                                        QString::number(form.createTreso()),
                                        QString::number(form.fluxIndex()),
                                        form.categorieTreso(),
                                        form.libelle()}
                                .join(u'|');
        QCOMPARE(got, expected);
        // A date that is given loses its fraction; none (or no number) is now.
        if (analysis.contains(QLatin1String("1768345200")))
            QCOMPARE(form.dateUnix(), qint64(1768345200));
        else
            QCOMPARE(form.dateUnix(), now.toSecsSinceEpoch());
    }

    void aChangeOfFlowKeepsOnlyACategoryItOffers()
    {
        PdfImportDialogState form(QStringLiteral("a.pdf"),
                                  quotedJson("{'categorie_tresorerie':'matériel','montant_ttc':5}"));
        // Without a flow the form starts on the expenses, where 'matériel' is offered and
        // therefore kept.
        QCOMPARE(form.categorieTreso(), QStringLiteral("matériel"));
        form.setFluxIndex(1);
        QCOMPARE(form.typeFlux(), QStringLiteral("entree"));
        QCOMPARE(form.categorieTreso(), QStringLiteral("autre"));
        // The index counts within the list of the current flow, so it is looked up after the
        // change to income. 'vente' is then lost on the way back, just as 'matériel' was.
        form.setCategorieTresoIndex(int(form.categoriesTreso().indexOf(QStringLiteral("vente"))));
        form.setFluxIndex(0);
        QCOMPARE(form.categorieTreso(), QStringLiteral("autre"));
        QCOMPARE(form.categoriesTreso().first(), QStringLiteral("loyer"));
    }

    void theAmountIsCheckedOnlyWhenBooked_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("montant"); // -1: none
        QTest::newRow("comma") << true << "12,50" << true << 12.5;
        // Outer spaces and grouping spaces are dropped and the comma is the decimal sign: ' 1
        // 234,5 ' is read as 1234.5.
        QTest::newRow("grouped") << true << " 1 234,5 " << true << 1234.5;
        // Zero and negative amounts are refused like text that isn't a number. '1e400' is beyond
        // the range of a double.
        for (const char* refused : {"", "0", "-5", "douze", "1e400"})
            QTest::newRow(qPrintable(QStringLiteral("refused '%1'").arg(QLatin1String(refused))))
                << true << QString::fromLatin1(refused) << false << -1.0;
        QTest::newRow("not booked: anything goes") << false << "douze" << true << -1.0;
    }

    void theAmountIsCheckedOnlyWhenBooked()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, montant);
        // The analysis gives an amount of 1, yet an empty typed amount is refused when ticked: the
        // typed text decides, not the starting value.
        PdfImportDialogState form(QStringLiteral("a.pdf"), quotedJson("{'montant_ttc':1}"));
        form.setCreateTreso(ticked);
        QSignalSpy submitted(&form, &PdfImportDialogState::submitted);
        QCOMPARE(form.submit(QStringLiteral("  Reçu  "), QStringLiteral(" a, ,b,, a "),
                             QStringLiteral(" n "), typed, QStringLiteral(" Lib ")),
                 accepted);
        QCOMPARE(submitted.size(), accepted ? 1 : 0);
        QCOMPARE(form.errorText(), accepted ? QString() : QStringLiteral("Montant invalide"));
        if (!accepted)
            return;
        const PdfImportData& answer = form.answer();
        QCOMPARE(answer.nom, QStringLiteral("Reçu"));
        // Tags are split at commas and trimmed, and empty ones are dropped. Duplicates stay, so '
        // a, ,b,, a ' gives a, b, a.
        QCOMPARE(answer.tags, (QStringList{"a", "b", "a"}));
        QCOMPARE(answer.notes, QStringLiteral("n"));
        QCOMPARE(answer.libelle, QStringLiteral("Lib"));
        QCOMPARE(answer.createTreso, ticked);
        // The amount is optional; when the booking isn't ticked it is left unset, and -1 stands
        // for that here.
        QCOMPARE(answer.montant.value_or(-1.0), montant);
    }

    void anEmptyNameImportsNothing()
    {
        PdfImportDialogState form(QStringLiteral("a.pdf"), Json::object());
        QSignalSpy submitted(&form, &PdfImportDialogState::submitted);
        // A name of spaces alone is empty once trimmed. The submission is refused silently: no
        // signal and no error text, unlike a wrong amount.
        QVERIFY(!form.submit(QStringLiteral("   "), {}, {}, {}, {}));
        QCOMPARE(submitted.size(), 0);
        QCOMPARE(form.errorText(), QString());
    }

    void theExportSummaryReadsWhatItCan()
    {
        // Counts are read leniently: 3.7 is cut to 3, the text 'deux' and the absent count give 0,
        // and -1 is kept as it is.
        const CoffreExportSummary summary = CoffreExportSummary::fromJson(
            quotedJson("{'chemin':'/tmp/e','factures_count':3.7,'devis_count':'deux',"
                       "'tresorerie_count':-1}"));
        QCOMPARE(summary.chemin, QStringLiteral("/tmp/e"));
        QCOMPARE(summary.facturesCount, 3);
        QCOMPARE(summary.devisCount, 0);
        QCOMPARE(summary.tresorerieCount, -1);
        QCOMPARE(summary.documentsCount, 0);
        const QVariantList stats = summary.stats();
        // The size is checked first because the next lines index the list; the order is fixed too,
        // with invoices first and copied documents last.
        QCOMPARE(stats.size(), 4);
        QCOMPARE(stats[3].toMap().value("label").toString(), QStringLiteral("Documents copiés"));
        QCOMPARE(stats[0].toMap().value("value").toLongLong(), 3);
        // JSON that isn't an object gives an empty summary.
        QCOMPARE(CoffreExportSummary::fromJson(Json("texte")).chemin, QString());
    }

    void theAccountantsEmailForAFixedDay()
    {
        CoffreExportSummary summary;
        // The path holds '&', '<' and '>', so the golden text also fixes how these characters are
        // written in the HTML body.
        summary.chemin =
            QStringLiteral("/home/artisan/Export & <Clients>/Export_Comptable_2026-01-14_093000");
        summary.facturesCount = 7;
        summary.devisCount = 4;
        summary.tresorerieCount = 23;
        const QDate day(2026, 1, 14);
        QCOMPARE(CoffreExportEmail::subject(day),
                 QStringLiteral("Export comptabilité QUORVAL - 14/01/2026"));
        QFile golden(QFINDTESTDATA("fixtures/export_email.html"));
        // Opened without text mode, so line endings aren't converted and must match those the body
        // produces.
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(CoffreExportEmail::body(day, summary), QString::fromUtf8(golden.readAll()));
    }

    void onlyAnExistingFolderIsShown()
    {
        // Must exist before the first openFolder call, since it records the requests that are
        // compared at the end.
        InstalledLauncher launcher;
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString spaced = dir.filePath(QStringLiteral("Mes exports; rm -rf"));
        QVERIFY(QDir().mkpath(spaced));
        QVERIFY(TaskWait::result(LinkPolicy::openFolder(spaced)));
        // A file, a missing path and an empty text are each refused. None may reach the launcher,
        // which the single recorded request below confirms.
        for (const QString& refused : {file.fileName(), dir.filePath(QStringLiteral("absent")),
                                       QString()})
            QVERIFY(!TaskWait::result(LinkPolicy::openFolder(refused)));
        // One local address, the name as it is.
        QCOMPARE(launcher.state->asked,
                 QStringList{QStringLiteral("external ") + QUrl::fromLocalFile(spaced).toString()});
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the
// declaration.
QUORVAL_TEST_MAIN(TestCoffreViews)
#include "test_coffre_views.moc"
