/*
 * Drives the treasury screen against a scripted peer standing in for the daemon. init() brings up
 * the link, fixes the calendar's clock, scripts the ledger's list answer, waits until it is loaded
 * and installs scripted file dialogs. A test then opens the window, emits clicks on items found by
 * name, and reads back the shown text and the frames the peer received. A reply has to be scripted
 * before the click that triggers its request. The last test works on the entry dialog's state
 * object alone, without a window.
 */
#include "core/clock.h"
#include "core/providers/tresorerie_provider.h"
#include "look/qml_window.h"
#include "sandbox/scripted_dialogs.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "tresorerie_records.h"
#include "ui/screens/treasury/tresorerie_entry_dialog_state.h"
#include "ui/screens/treasury/tresorerie_screen_state.h"

#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported explicitly; otherwise the linker may drop it
// and "import Quorval" would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// The treasury screen offscreen (Europe/Paris, on 20 March 2025 at noon), on
// the registry's holders and the test peer: the month and its totals, the
// chevrons, the lists, the export, the analysis tab and the entry dialog.
namespace {

// Local time, at noon: far enough from midnight to tell "now" from the start of the day when a
// date is sent.
const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0));
const QByteArray kScreen = "import Quorval\nTresorerieScreen {}";

// Three entries in March 2025 (one of another direction), one in February.
const char* const kLedger =
    "{'entries':["
    "{'id':'a','type_flux':'entree','montant':1234.5,'libelle':'Paiement FAC-1','categorie':'prestation','date_unix':1741165200},"
    "{'id':'b','type_flux':'sortie','montant':80,'libelle':'','categorie':'loyer','date_unix':1741165200,'notes':'n'},"
    "{'id':'c','type_flux':'virement','montant':40,'libelle':'Autre sens','categorie':'frais','date_unix':1741600000},"
    "{'id':'d','type_flux':'sortie','montant':150,'libelle':'Février','categorie':'charges','date_unix':1739000000}],"
    "'total_entrees':1234.5,'total_sorties':270,'solde':-12.5,'count':4}";

} // namespace

// Qt Test calls init() and cleanup() around each test function, so the peer's frame counts and
// scripted replies start afresh every time.
class TestTresorerieScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Declared after m_link, hence destroyed before it, the same order as in cleanup().
    std::unique_ptr<QmlWindow> m_window;
    // Not owned: init() hands the object to FileDialogs, so this pointer may be used only until
    // cleanup() replaces the instance.
    ScriptedDialogs* m_dialogs = nullptr;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // Looks below one parent, because names repeat: "sectionTotal" exists in both the incoming and
    // the outgoing section. It stops the program when nothing is found, so callers can use the
    // result without a null check.
    QQuickItem* in(const QString& parent, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(parent), name);
        if (!item)
            qFatal("no item %s in %s", qPrintable(name), qPrintable(parent));
        return item;
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    QString textIn(const QString& parent, const QString& name) const
    {
        return in(parent, name)->property("text").toString();
    }
    // Emits the signal directly instead of sending a mouse event, so a disabled button's handler
    // runs too. An item without a "clicked" signal fails the check.
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    TresorerieProvider& ledger() { return HolderRegistry::instance().tresorerie(); }
    // Reads the chart from the screen's state rather than from the drawn bars. If the state object
    // is not found or has another type, the chart is empty.
    ChartData chart() const
    {
        auto* state = qobject_cast<TresorerieScreenState*>(m_window->findObject("screenState"));
        return state ? state->analysis()->chart() : ChartData();
    }
    bool dialogOpen() const { return m_window->isOpen(QStringLiteral("entryDialog")); }
    QString dialogError() const { return m_window->shownText(QStringLiteral("errorText")); }

    void openScreen()
    {
        // The link has already requested the list during init(), so the count is taken before the
        // window exists and the opening must add exactly one request. Waiting for the loading to
        // end keeps a late answer from changing the rows in mid-test.
        const int lists = m_link->peer.countOf("tresorerie.list");
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_COMPARE(m_link->peer.countOf("tresorerie.list"), lists + 1);
        QTRY_VERIFY(!ledger().isLoading());
    }
    void openDialog(QQuickItem* from)
    {
        click(from);
        QTRY_VERIFY(dialogOpen());
    }
    // Returns the parameters of the first matching frame at or after index from, which the caller
    // reads from frames().size() before acting, so that older frames are not matched. Without a
    // frame it returns a null Json, and the caller's comparison fails.
    Json sent(const char* method, int from)
    {
        const Json frame = m_link->peer.waitForMethod(method, from);
        return frame.is_null() ? Json() : frame.at("params");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The process's first link pays for loading the peer's TLS and
        // WebSocket code, which on a busy machine can outlast the scaled
        // opening limit: opened once here, so that no test depends on it.
        RegistryLink warmUp;
    }

    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        // The screen's calendar only: the link keeps the real clock.
        Clock::setNowSource([] { return kNow; });
        m_link->peer.replyOk("tresorerie.list", quotedJson(kLedger));
        TresorerieProvider& l = ledger();
        // The ledger loads asynchronously; the tests rely on its four entries being there before
        // the window opens.
        QTRY_VERIFY(!l.entries().isEmpty() && !l.isLoading());
        auto dialogs = std::make_unique<ScriptedDialogs>();
        // The raw pointer must be taken before the move below, which empties the unique_ptr.
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
    }
    void cleanup()
    {
        // The window goes first, while the dialogs and the link that its screen works with still
        // exist.
        m_window.reset();
        FileDialogs::setInstance(nullptr);
        m_link.reset();
        Clock::setNowSource(nullptr);
    }

    void theMonthItsTotalsAndTheChevrons()
    {
        openScreen();
        QCOMPARE(text("monthLabel"), QStringLiteral("Mars 2025"));
        // The ledger's balance deliberately disagrees with its own totals (1234.5 - 270 would be
        // 964.5), so a balance computed by the screen would not pass.
        QCOMPARE(text("soldeValue"), QStringLiteral("-12.50 €"));
        QCOMPARE(find("soldeValue")->property("color").value<QColor>(),
                 find("tresorerieScreen")->property("negative").value<QColor>());
        QCOMPARE(text("entreesPill"), QStringLiteral("+1234.50 €"));
        // Only "sortie" counts in this pill: 80, without the 40 of the "virement" entry. The
        // month's net is therefore 1234.50 - 80 = 1154.50.
        QCOMPARE(text("sortiesPill"), QStringLiteral("-80.00 €"));
        QCOMPARE(text("soldeMoisPill"), QStringLiteral("+1154.50 €"));
        QCOMPARE(find("soldeMoisPill")->property("color").value<QColor>(), QColor("#43A047"));
        // The "virement" entry is in the first count only, which is why 3 is not 1 + 1.
        QCOMPARE(in("tresorerieTabs", "tab0")->property("text").toString(), QStringLiteral("Tout (3)"));
        QCOMPARE(in("tresorerieTabs", "tab1")->property("text").toString(), QStringLiteral("Entrées (1)"));
        QCOMPARE(in("tresorerieTabs", "tab2")->property("text").toString(), QStringLiteral("Sorties (1)"));
        QVERIFY(!find("nextMonthButton")->isEnabled());

        // The rows, in the daemon's order.
        QCOMPARE(in(QStringLiteral("entryList0"), "entryTile0")->property("title").toString(),
                 QStringLiteral("Paiement FAC-1"));
        QQuickItem* loyer = in("entryList0", "entryTile1");
        // An empty wording is shown as a dash.
        QCOMPARE(loyer->property("title").toString(), QStringLiteral("—"));
        QCOMPARE(loyer->property("subtitle").toString(), QStringLiteral("loyer • 5 mar. 2025"));
        QCOMPARE(loyer->property("amountText").toString(), QStringLiteral("-80.00 €"));
        // Another direction: under "Tout" only, an upward arrow, the negative colour.
        QQuickItem* other = in("entryList0", "entryTile2");
        QCOMPARE(QmlFind::item(other, "entryArrow")->property("name").toString(),
                 QStringLiteral("arrow_upward"));
        QCOMPARE(other->property("tone").value<QColor>(),
                 find("tresorerieScreen")->property("negative").value<QColor>());

        click(find("previousMonthButton"));
        QCOMPARE(text("monthLabel"), QStringLiteral("Février 2025"));
        QCOMPARE(in("tresorerieTabs", "tab0")->property("text").toString(), QStringLiteral("Tout (1)"));
        QCOMPARE(text("soldeMoisPill"), QStringLiteral("-150.00 €"));
        QVERIFY(find("nextMonthButton")->isEnabled());
        click(find("previousMonthButton"));
        QCOMPARE(text("monthLabel"), QStringLiteral("Janvier 2025"));
        QVERIFY(in("entryList0", "emptyList")->isVisible());
        // Going back from January has to change the year as well as the month.
        click(find("previousMonthButton"));
        QCOMPARE(text("monthLabel"), QStringLiteral("Décembre 2024"));
        click(find("nextMonthButton"));
        click(find("nextMonthButton"));
        click(find("nextMonthButton"));
        // Three clicks lead from December 2024 to March 2025. This fourth one still reaches the
        // handler, since click() bypasses the disabled state, so the month's limit must hold there
        // and not only in the button.
        click(find("nextMonthButton")); // disabled on the current month: ignored
        QCOMPARE(text("monthLabel"), QStringLiteral("Mars 2025"));
        // The global balance is the daemon's, whatever the month.
        QCOMPARE(text("soldeValue"), QStringLiteral("-12.50 €"));
    }

    void theExport()
    {
        openScreen();
        QTemporaryDir dir;
        // Cancelled: nothing written, nothing said.
        QVERIFY(QMetaObject::invokeMethod(find("exportButton"), "clicked"));
        // No answer has been scripted yet, which the dialog reports as a cancellation. The title
        // and the suggested file name both follow the month shown.
        QTRY_COMPARE(m_dialogs->calls.size(), size_t(1));
        QCOMPARE(m_dialogs->calls[0].title, QStringLiteral("Exporter - mars 2025"));
        QCOMPARE(m_dialogs->calls[0].suggestedName, QStringLiteral("tresorerie_2025_03.csv"));
        QCOMPARE(m_dialogs->calls[0].extensions, QStringList{"csv"});
        QCOMPARE(m_window->snackText(), QString());

        const QString path = dir.filePath(QStringLiteral("mars.csv"));
        m_dialogs->saveAnswer = path;
        click(find("exportButton"));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Exporté : ") + path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the three March entries are written, in the ledger's order. Texts are quoted even
        // when empty, amounts carry a sign and a decimal point, and the "virement" entry is
        // exported as "Sortie" with -40.00, unlike in the month's pill, which leaves it out.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("Date;Type;Libellé;Catégorie;Montant (€);Notes\n"
                                "05/03/2025;Entrée;\"Paiement FAC-1\";\"prestation\";1234.50;\"\"\n"
                                "05/03/2025;Sortie;\"\";\"loyer\";-80.00;\"n\"\n"
                                "10/03/2025;Sortie;\"Autre sens\";\"frais\";-40.00;\"\"\n"));

        // A write that fails is said, never shown as done.
        const QString nowhere = dir.filePath(QStringLiteral("absent/mars.csv"));
        // The folder "absent" is never created, so the file cannot be opened for writing. Only the
        // start of the message is compared, as the reason after the path may vary.
        m_dialogs->saveAnswer = nowhere;
        click(find("exportButton"));
        QTRY_VERIFY(m_window->snackText().startsWith(QStringLiteral("Erreur export : ") + nowhere));
        QVERIFY(!QFile::exists(nowhere));
    }

    void theAnalysisTab()
    {
        openScreen();
        click(in("tresorerieTabs", "tab3"));
        QTRY_VERIFY(find("analyseTab")->isVisible());
        QVERIFY(find("chartCard")->isVisible());
        QCOMPARE(chart().labels(), (QStringList{"oct.", "nov.", "déc.", "janv.", "févr.", "mars"}));
        // Six months ending with the current one, oldest first. The first series is incoming, the
        // second outgoing; March's 120 is 80 plus the 40 of the "virement" entry.
        QCOMPARE(chart().series()[0].values(), (QList<qreal>{0, 0, 0, 0, 0, 1234.5}));
        QCOMPARE(chart().series()[1].values(), (QList<qreal>{0, 0, 0, 0, 150, 120}));
        // The tallest bar reaches 1 / 1.2 of the plot's 140 pixels.
        QTRY_COMPARE(qRound(QmlFind::item(find("sixMonthChart"), "bar0_5")->height()), 117);
        QCOMPARE(text("breakdownTitle"), QStringLiteral("Répartition · mars 2025"));
        // Section totals are rounded to whole euros: 1234.5 becomes 1235.
        QCOMPARE(textIn("entreesSection", "sectionTotal"), QStringLiteral("1235 €"));
        // Another direction counts as outgoing here.
        QCOMPARE(textIn("sortiesSection", "sectionTotal"), QStringLiteral("120 €"));
        QCOMPARE(QmlFind::item(in("sortiesSection", "shareRow0"), "shareLabel")->property("text").toString(),
                 QStringLiteral("loyer"));
        // 80 out of 120 is 66.7 %, shown as 67%.
        QCOMPARE(QmlFind::item(in("sortiesSection", "shareRow0"), "sharePercent")->property("text").toString(),
                 QStringLiteral("67%"));
        // The month browsed changes the breakdown, not the chart.
        click(find("previousMonthButton"));
        QCOMPARE(text("breakdownTitle"), QStringLiteral("Répartition · février 2025"));
        // February has an outgoing entry only, so the incoming section is hidden. January, one
        // click further, has none and hides the whole card.
        QVERIFY(!find("entreesSection")->isVisible());
        QCOMPARE(chart().labels().last(), QStringLiteral("mars"));
        click(find("previousMonthButton"));
        QVERIFY(!find("breakdownCard")->isVisible());

        // An empty ledger says so.
        m_link->peer.replyOk("tresorerie.list", quotedJson("{'entries':[]}"));
        // The new answer is scripted first, then fetched by the refresh button; it applies to this
        // test's peer only.
        click(find("refreshButton"));
        QTRY_VERIFY(find("noAnalysis")->isVisible());
        QCOMPARE(text("noAnalysis"), QStringLiteral("Aucune donnée pour le moment."));
    }

    void aNewEntryIsSentAsTyped()
    {
        openScreen();
        openDialog(find("addButton"));
        QCOMPARE(m_window->findObject("entryDialog")->property("title").toString(),
                 QStringLiteral("Nouveau mouvement"));
        QCOMPARE(find("dateField")->property("dateText").toString(), QStringLiteral("20/03/2025"));
        // "Sortie" keeps "autre"; "vente" then "Sortie" becomes "loyer".
        click(in("fluxChoice", "segment1"));
        QCOMPARE(find("categorieChoice")->property("currentText").toString(), QStringLiteral("autre"));
        click(in("fluxChoice", "segment0"));
        // Index 1 is "vente" in the list for incoming entries. That category is not offered for
        // outgoing ones, so the next change of direction has to replace it, whereas "autre" was
        // kept.
        QVERIFY(QMetaObject::invokeMethod(find("categorieChoice"), "activated", Q_ARG(int, 1)));
        QCOMPARE(find("categorieChoice")->property("currentText").toString(), QStringLiteral("vente"));
        click(in("fluxChoice", "segment1"));
        QCOMPARE(find("categorieChoice")->property("currentText").toString(), QStringLiteral("loyer"));
        // Back to incoming: "loyer" is not offered there, and the entry sent below carries
        // "prestation".
        click(in("fluxChoice", "segment0"));

        // Refused amounts keep the dialog and what was typed.
        find("libelleField")->setProperty("text", QStringLiteral("   "));
        // "1.234,50" fails because a point is not taken as a thousands separator. The error is
        // compared without waiting, since the amount is checked locally before anything is sent.
        for (const char* typed : {"", "0", "-5", "1.234,50", "douze"}) {
            find("montantField")->setProperty("text", QString::fromUtf8(typed));
            click(find("saveButton"));
            QCOMPARE(dialogError(), QStringLiteral("Montant invalide"));
            QVERIFY(dialogOpen());
        }
        QCOMPARE(m_link->peer.countOf("tresorerie.add"), 0);

        // Taken before the click, so that sent() looks only at what this save produces.
        const int from = m_link->peer.frames().size();
        m_link->peer.replyOk("tresorerie.add", quotedJson("{'id':'n1','montant':12.5}"));
        find("montantField")->setProperty("text", QStringLiteral("12,5"));
        click(find("saveButton"));
        // "12,5" goes out as the number 12.5 and the wording of three spaces as an empty text. No
        // day was picked, so the date is the current time, noon, and not midnight.
        QCOMPARE_JSON(sent("tresorerie.add", from),
                      Json({{"type_flux", "entree"},
                            {"montant", 12.5},
                            {"libelle", ""},
                            {"categorie", "prestation"},
                            {"date_unix", kNow.toSecsSinceEpoch()},
                            {"notes", ""}}));
        QTRY_VERIFY(!dialogOpen());
    }

    void aFailedSaveKeepsTheDialogWithItsReason()
    {
        openScreen();
        openDialog(find("addButton"));
        find("montantField")->setProperty("text", QStringLiteral("30"));
        m_link->peer.replyError("tresorerie.add", QStringLiteral("Quota atteint"));
        click(find("saveButton"));
        QTRY_COMPARE(dialogError(), QStringLiteral("Quota atteint"));
        QVERIFY(dialogOpen());
        // The button must be usable again after a refusal, so that the user can retry with the
        // amount still in the field.
        QVERIFY(find("saveButton")->isEnabled());
        QCOMPARE(find("montantField")->property("text").toString(), QStringLiteral("30"));

        // The link down: nothing sent, and it says why.
        m_link->pinger.stop();
        m_link->peer.closeClients();
        // The disconnection is noticed asynchronously; a click before that would still be treated
        // as connected.
        QTRY_VERIFY(!m_link->daemon().isConnected());
        // The refused attempt above was sent and counted, so the check below compares with this
        // number and not with zero.
        const int adds = m_link->peer.countOf("tresorerie.add");
        click(find("saveButton"));
        QCOMPARE(dialogError(), QStringLiteral("Daemon non connecté"));
        QCOMPARE(m_link->peer.countOf("tresorerie.add"), adds);
        QVERIFY(dialogOpen());
    }

    void anEntryIsChangedOrDeleted()
    {
        openScreen();
        openDialog(in("entryList0", "entryTile2")); // category "frais", direction "virement"
        QCOMPARE(m_window->findObject("entryDialog")->property("title").toString(),
                 QStringLiteral("Modifier le mouvement"));
        QCOMPARE(find("montantField")->property("text").toString(), QStringLiteral("40.00"));
        // "frais" is not among the categories offered for this entry, so nothing is selected.
        // Saving must still send the stored category and direction, or merely opening and saving
        // an entry would alter it.
        QCOMPARE(find("categorieChoice")->property("currentIndex").toInt(), -1);
        QVERIFY(find("deleteButton")->isVisible());

        int from = m_link->peer.frames().size();
        m_link->peer.replyOk("tresorerie.update", quotedJson("{'id':'c'}"));
        click(find("saveButton"));
        const Json params = sent("tresorerie.update", from);
        QCOMPARE_JSON(params["id"], Json("c"));
        QCOMPARE(params["montant"].get<double>(), 40.0);
        QCOMPARE_JSON(params["categorie"], Json("frais")); // unchanged, though not offered
        QCOMPARE_JSON(params["type_flux"], Json("virement"));
        QTRY_VERIFY(!dialogOpen());

        // A refused deletion keeps the dialog open with the daemon's reason.
        openDialog(in("entryList0", "entryTile1"));
        m_link->peer.replyError("tresorerie.delete", QStringLiteral("Mouvement verrouillé"));
        // Emits the confirmation's acceptance directly; the delete button itself is not clicked.
        QVERIFY(QMetaObject::invokeMethod(m_window->findObject("confirmDeleteEntry"), "accepted"));
        QTRY_COMPARE(dialogError(), QStringLiteral("Mouvement verrouillé"));
        QVERIFY(dialogOpen());

        // Read again here: the refused deletion has already sent a frame with the same method,
        // which must not be matched.
        from = m_link->peer.frames().size();
        m_link->peer.replyOk("tresorerie.delete", Json::object());
        QVERIFY(QMetaObject::invokeMethod(m_window->findObject("confirmDeleteEntry"), "accepted"));
        QCOMPARE_JSON(sent("tresorerie.delete", from), Json({{"id", "b"}}));
        QTRY_VERIFY(!dialogOpen());
    }

    void theDialogsValues()
    {
        // Used without a window: fieldsOf() takes the typed amount and two further texts, and
        // returns the fields to send, or nothing when the amount is refused.
        TresorerieEntryDialogState form;
        // Typed amounts: the comma is a decimal point, groups of digits pass.
        for (const auto& [typed, value] :
             std::initializer_list<std::pair<const char*, double>>{{"12,5", 12.5}, {" 80 ", 80}, {"1 234,50", 1234.5}}) {
            const std::optional<Json> fields =
                form.fieldsOf(QString::fromUtf8(typed), QString(), QString());
            QVERIFY2(fields, typed);
            QCOMPARE((*fields)["montant"].get<double>(), value);
        }
        // QString's number parsing accepts "inf", and infinity is greater than zero, so a check
        // for a positive amount alone would let it through.
        QVERIFY(!form.fieldsOf(QStringLiteral("inf"), {}, {}));
        // A picked day is sent as its local midnight.
        form.setPickedDate(double(QDateTime(QDate(2025, 1, 9), QTime(15, 30)).toSecsSinceEpoch()));
        // Picked at 15:30 on 9 January 2025, sent as 00:00 of that day in local time: the time of
        // day is dropped.
        QCOMPARE((*form.fieldsOf(QStringLiteral("5"), {}, {}))["date_unix"].get<qint64>(),
                 QDateTime(QDate(2025, 1, 9), QTime(0, 0)).toSecsSinceEpoch());
        QCOMPARE(form.dateText(), QStringLiteral("09/01/2025"));
        QCOMPARE(form.minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(form.maximumDate(), QDate(2100, 1, 1));
    }
};

QUORVAL_TEST_MAIN(TestTresorerieScreen)
#include "test_tresorerie_screen.moc"
