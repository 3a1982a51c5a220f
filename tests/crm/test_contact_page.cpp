/*
 * Drives the contact page offscreen, from a click or a call on its state down to the frames a test
 * peer receives. init() sets up the peer link, a launcher that records what it is asked to open,
 * and replies for the quotes and the contact list; a test then sets its crm.get reply before it
 * creates the window, because the page loads on creation. After acting, a test compares the frames
 * sent, the texts shown, the snack messages or the router's location. A successful change is
 * followed by another crm.get, so the reply set for that method decides what the page shows next.
 * cleanup() takes the window down first, then resets the clock and the router, which the tests
 * share.
 */
#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/services/formats.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/screens/crm/contact_detail_state.h"

#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <functional>

// References the statically linked QML module so that the `import Quorval` in kPage can be
// resolved.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The parentheses make QML read the braces as an object and not as a block of statements. The id
// has to match the one in marie() and documents().
const QByteArray kPage = "import Quorval\nContactDetailScreen { routeArguments: ({ contactId: \"ct_1\" }) }";

// A client with coordinates, tags, business fields and two exchanges.
Json marie(const char* notes = "Préfère être appelée le matin.")
{
    // The gaps are deliberate test data: an empty `siret` and a null `horaires` leave one business
    // field to show, and the second exchange has no content.
    Json c = quotedJson(
        "{'id':'ct_1','first_name':'Marie','last_name':'Dupont','company':'Boulangerie Dupont',"
        "'email':'marie@dupont.fr','phone':'06 12 34 56 78','status':'client','type_relation':'pro',"
        "'categorie':'commerce','tags':['pain','bio'],'interaction_count':2,"
        "'extra':{'nb_salaries':4,'siret':'','horaires':null},"
        "'interactions':[{'kind':'appel','content':'Devis du four'},{'kind':'rdv','content':''}]}");
    // Set apart from the literal, since a caller's notes may contain quotes that would break the
    // quoted text above.
    c["notes"] = notes;
    return c;
}

// Two documents of the contact (the invoice the newer), one of another
// contact, one with her name but no contact id, and her credit note.
Json documents()
{
    // The page lists the newest first: d2, d1, then d5. d3 and d4 are the most recent of all, so
    // if either were wrongly taken for hers it would push d2 off the first line.
    return quotedJson(
        "{'documents':["
        "{'id':'d1','numero':'DEV-2025-001','contact_id':'ct_1','type_doc':'devis','status':'envoyé',"
        "'objet':'Four à pain','date_unix':1735725600,"
        "'lignes':[{'description':'Four','quantite':1,'prix_unitaire_ht':1000,'taux_tva':20}]},"
        "{'id':'d2','numero':'FAC-2025-002','contact_id':'ct_1','type_doc':'facture','status':'payée',"
        "'date_unix':1738404000,'lignes':[{'description':'Pose','quantite':2,'prix_unitaire_ht':100,'taux_tva':20}]},"
        "{'id':'d3','numero':'DEV-2025-003','contact_id':'ct_9','type_doc':'devis','date_unix':1738500000},"
        "{'id':'d4','numero':'DEV-2025-004','client_nom':'Marie Dupont','type_doc':'devis','date_unix':1738600000},"
        "{'id':'d5','numero':'AV-2025-001','contact_id':'ct_1','type_doc':'avoir','date_unix':1700000000}"
        "]}");
}

// Wednesday 12 March 2025, 10:00 in Paris.
const QDateTime kNow(QDate(2025, 3, 12), QTime(10, 0));

// Visits an item before its descendants, depth first. It follows the visual tree (childItems) and
// not QObject ownership, so it also meets items that were only reparented visually.
void eachItem(QQuickItem* root, const std::function<void(QQuickItem*)>& visit)
{
    visit(root);
    for (QQuickItem* child : root->childItems())
        eachItem(child, visit);
}

} // namespace

// The contact page offscreen, on the registry's holders and the test peer:
// its sections, its changes in place and what their failures keep.
class TestContactPage : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<InstalledLauncher> m_launcher;
    // Declared last and so destroyed first, the same order as in cleanup(): the page in it works
    // with the launcher and the link.
    std::unique_ptr<QmlWindow> m_window;

    DaemonTestPeer& peer() { return m_link->peer; }
    // For items that have to exist. Checks that an item is absent use m_window->find() directly,
    // whose result may be null.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    QString textIn(const QString& parent, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(parent), name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // Emits the signal itself, so neither the item's position nor its enabled state is tested. A
    // failed QVERIFY here marks the test as failed but by default returns only from this helper,
    // and the caller goes on.
    void click(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    ContactDetailState* page() { return m_window->root()->findChild<ContactDetailState*>(); }
    void open(const Json& contact)
    {
        // The reply has to be in place before the window exists, since the page asks for the
        // contact as it is created. The visible flickable then marks the end of the load.
        peer().replyOk(QStringLiteral("crm.get"), contact);
        m_window = std::make_unique<QmlWindow>(kPage, 720, 1400);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY(find(QStringLiteral("contactFlick"))->isVisible());
    }
    // The params of the next frame of `method` sent from now on by `act`.
    template <typename Act>
    Json sent(const QString& method, Act act)
    {
        // Counted before `act` runs, so that an earlier frame of the same method is not taken for
        // the new one: with 12 frames received, the search starts at index 12.
        const int from = int(peer().frames().size());
        act();
        const Json frame = peer().waitForMethod(method, from);
        // No frame in time gives a null value instead of an exception, and the caller's comparison
        // then fails.
        return frame.is_null() ? Json() : frame.value("params", Json());
    }
    // Waits for the reload that follows a change.
    void waitForReload(int from) { QVERIFY(!peer().waitForMethod(QStringLiteral("crm.get"), from).is_null()); }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        // A QVERIFY that fails in init() makes Qt Test skip the test function, so no test runs
        // without its peer.
        QVERIFY(m_link->ready);
        m_launcher = std::make_unique<InstalledLauncher>();
        peer().replyOk(QStringLiteral("devis.list"), documents());
        Json none = Json::object();
        none["contacts"] = Json::array();
        peer().replyOk(QStringLiteral("crm.list"), none);
    }
    void cleanup()
    {
        // The window goes first because its page still uses the launcher and the link, and the
        // link goes last.
        m_window.reset();
        m_launcher.reset();
        m_link.reset();
        // Withdraws the fixed time that statusAndFollowupInPlace() installs, which would otherwise
        // reach the tests after it.
        Clock::setNowSource(nullptr);
        Router::instance().reset();
    }

    void sectionsOfAContact()
    {
        // The first half compares each section with the data of marie() and documents(); the
        // second follows the actions that leave the page.
        open(marie());
        QCOMPARE(text("contactTitle"), QStringLiteral("Marie Dupont"));
        QCOMPARE(text("contactCompany"), QStringLiteral("Boulangerie Dupont"));
        QCOMPARE(text("headerInitials"), QStringLiteral("MD"));
        QCOMPARE(text("headerChip0"), QStringLiteral("Client"));
        QCOMPARE(text("headerChip1"), QStringLiteral("Commerce"));
        QCOMPARE(text("headerInteractionCount"), QStringLiteral("2 interactions"));
        QVERIFY(find(QStringLiteral("callButton"))->isVisible());
        QCOMPARE(text("statusButton"), QStringLiteral("Client"));
        QCOMPARE(textIn(QStringLiteral("phoneLine"), QStringLiteral("lineText")), QStringLiteral("06 12 34 56 78"));
        QVERIFY(find(QStringLiteral("tag_bio"))->isVisible());
        QCOMPARE(text("notesText"), QStringLiteral("Préfère être appelée le matin."));
        QCOMPARE(textIn(QStringLiteral("followupLine"), QStringLiteral("lineText")),
                 QStringLiteral("Définir une relance…"));
        // One business field of three has a value.
        QVERIFY(find(QStringLiteral("extraCard"))->isVisible());
        // The key `nb_salaries` is shown with a space for its underscore. The two fields without a
        // value get no line, hence no second one.
        QCOMPARE(textIn(QStringLiteral("extraLine0"), QStringLiteral("extraKey")), QStringLiteral("nb salaries"));
        QVERIFY(!m_window->find(QStringLiteral("extraLine1")));
        // Her invoice, her credit note (as "Devis"), her quote; nothing by name.
        QTRY_VERIFY(m_window->find(QStringLiteral("documentLine2")));
        // The documents come from a request of their own, so the third line is waited for first;
        // only then does the absence of a fourth mean anything.
        QVERIFY(!m_window->find(QStringLiteral("documentLine3")));
        QCOMPARE(textIn(QStringLiteral("documentLine0"), QStringLiteral("documentNumero")), QStringLiteral("FAC-2025-002"));
        QCOMPARE(textIn(QStringLiteral("documentLine0"), QStringLiteral("documentStatus")), QStringLiteral("Payée"));
        // Amounts include tax: 2 × 100 is 200, and 20 % on top makes 240.
        QCOMPARE(textIn(QStringLiteral("documentLine0"), QStringLiteral("documentAmount")), Formats::moneyFr(240));
        QCOMPARE(textIn(QStringLiteral("documentLine1"), QStringLiteral("documentNumero")), QStringLiteral("DEV-2025-001"));
        // 1 × 1000 plus 20 % is 1200. The thousands are set off by a narrow no-break space and the
        // euro sign by a no-break space; plain spaces would not compare equal.
        QCOMPARE(textIn(QStringLiteral("documentLine1"), QStringLiteral("documentAmount")), QStringLiteral("1\u202F200,00\u00A0€"));
        QCOMPARE(textIn(QStringLiteral("documentLine1"), QStringLiteral("documentDate")), QStringLiteral("01/01/2025"));
        QCOMPARE(textIn(QStringLiteral("documentLine2"), QStringLiteral("documentType")), QStringLiteral("Devis"));
        // The exchanges as received.
        QCOMPARE(text("timelineTitle"), QStringLiteral("Historique (2)"));
        QCOMPARE(textIn(QStringLiteral("timelineTile0"), QStringLiteral("tileKind")), QStringLiteral("📞 Appel"));
        QVERIFY(!QmlFind::item(find(QStringLiteral("timelineTile1")), QStringLiteral("tileContent"))->isVisible());

        // The launcher gets one number and one recipient.
        click(QStringLiteral("callButton"));
        // The address goes out unchanged, while the number loses the spaces it is displayed with.
        click(QStringLiteral("emailButton"));
        QTRY_COMPARE(m_launcher->state->asked,
                     (QStringList{"external tel:0612345678", "external mailto:marie@dupont.fr"}));

        // A linked document opens above the page; "Devis" replaces the page
        // with a new quote for her.
        Router::instance().go(QStringLiteral("/crm"));
        // go() followed by push() leaves two entries, so the document opened on top makes three,
        // and the new quote, which replaces them all, leaves one.
        Router::instance().push(QStringLiteral("/crm/ct_1"));
        QQuickItem* line = find(QStringLiteral("documentLine0"));
        // Clicked where it stands once the page's layout has settled (a
        // busy machine lays the cards out over several frames).
        QPointF at(-1, -1);
        QTRY_VERIFY([&] {
            // The centre of the line in window coordinates. The condition holds once two tries in
            // a row find the same point; `at` starts outside the window, so the first try cannot
            // match.
            const QPointF now = line->mapToScene(QPointF(line->width() / 2, line->height() / 2));
            const bool still = now == at;
            at = now;
            return still;
        }());
        // A real mouse event, unlike click(): the line has to receive it at the place where it is
        // drawn.
        QTest::mouseClick(&m_window->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/devis/d2"));
        QCOMPARE(Router::instance().stack().size(), 3);
        // The page stands alone in its window and is not swapped by the router, so its button is
        // still there after the location has changed.
        click(QStringLiteral("quoteButton"));
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/devis/new"));
        QCOMPARE(Router::instance().stack().size(), 1);
        // The new quote receives the contact as a whole CrmContact value and not just its id.
        const QVariantMap extra = Router::instance().extra().toMap();
        QCOMPARE(extra.value(QStringLiteral("type_doc")).toString(), QStringLiteral("devis"));
        QCOMPARE(extra.value(QStringLiteral("contact")).value<CrmContact>().id(), QStringLiteral("ct_1"));
    }

    // Stored texts are shown as typed: markup is neither rendered nor
    // fetched, and an address that is not one plain address or number is
    // not handed to the launcher.
    void outsideTextsStayText()
    {
        Json c = marie("<img src=\"http://127.0.0.1:9/x.png\">Notes");
        c["first_name"] = "<b>Marie</b>";
        c["company"] = "<i>Boulangerie</i>";
        // In a mailto link the comma would add a second recipient.
        c["email"] = "marie@dupont.fr,<x>@y.fr";
        c["phone"] = "06 12<br>34";
        c["tags"] = Json::array({"<u>pain</u>"});
        c["extra"] = Json{{"<b>four</b>", "<b>bois</b>"}};
        c["interactions"] = Json::array({Json{{"kind", "note"}, {"content", "<a href='x'>lien</a>"}}});
        open(c);
        QCOMPARE(text("contactTitle"), QStringLiteral("<b>Marie</b> Dupont"));
        QVariant dialog;
        // Both dialogs are opened together so that the single walk below also covers their texts.
        // The call needs a QVariant to receive what the QML function returns, though it is not
        // used here.
        QMetaObject::invokeMethod(m_window->root(), "_addInteraction", Q_RETURN_ARG(QVariant, dialog));
        QMetaObject::invokeMethod(m_window->root(), "_confirmDelete");
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("interactionDialog")));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        QStringList shown;
        // Starts from the window's content item and not from the page, because open dialogs are
        // shown outside the page's own tree.
        eachItem(m_window->window().contentItem(), [&](QQuickItem* item) {
            const QString t = item->property("text").toString();
            // The check goes by class name, as QQuickText is a private Qt class. Texts without "<"
            // are passed over: they cannot show whether markup is rendered.
            if (item->inherits("QQuickText") && t.contains(u'<')) {
                shown << t;
                QVERIFY2(item->property("textFormat").toInt() == Qt::PlainText, qPrintable(t));
            }
        });
        // The walk alone would also pass if a text were missing from the screen, so each expected
        // one is looked up in what was collected.
        for (const char* typed : {"<b>Marie</b> Dupont", "<i>Boulangerie</i>", "<u>pain</u>", "<b>four</b>",
                                  "<b>bois</b>", "<a href='x'>lien</a>", "Interaction · <b>Marie</b> Dupont",
                                  "« <b>Marie</b> Dupont » sera définitivement supprimé."})
            QVERIFY2(shown.contains(QString::fromUtf8(typed)), typed);
        QVERIFY(shown.contains(QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\">Notes")));

        page()->email();
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Adresse e-mail invalide"));
        page()->call();
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Numéro de téléphone invalide"));
        // Checked after both refusals have been shown, so neither call can still be on its way to
        // the launcher.
        QVERIFY(m_launcher->state->asked.isEmpty());
    }

    // A contact with only a company and nothing to reach her by.
    void aBareContact()
    {
        open(quotedJson("{'id':'ct_1','company':'atelier Roux','status':'archive','categorie':'voyage'}"));
        QCOMPARE(text("contactTitle"), QStringLiteral("atelier Roux"));
        // The initial comes from the company's first letter, put in upper case; the second word
        // adds none.
        QCOMPARE(text("headerInitials"), QStringLiteral("A"));
        // The status shows as stored, whereas the category `voyage` gives way to "Pro" instead of
        // showing its own text.
        QCOMPARE(text("headerChip0"), QStringLiteral("archive"));
        QCOMPARE(text("headerChip1"), QStringLiteral("Pro"));
        QVERIFY(!find(QStringLiteral("headerInteractionCount"))->isVisible());
        QVERIFY(!find(QStringLiteral("coordCard"))->isVisible());
        QVERIFY(!find(QStringLiteral("callButton"))->isVisible());
        QVERIFY(!find(QStringLiteral("emailButton"))->isVisible());
        // A quote needs neither a phone number nor an address, so this button stays when the two
        // others are hidden.
        QVERIFY(find(QStringLiteral("quoteButton"))->isVisible());
        QVERIFY(!find(QStringLiteral("extraCard"))->isVisible());
        QCOMPARE(text("notesText"), QStringLiteral("Aucune note."));
        QVERIFY(find(QStringLiteral("noInteractions"))->isVisible());
    }

    // Every change is sent, then the contact is read again; a failed one
    // is said and the stored state shows.
    void statusAndFollowupInPlace()
    {
        open(marie());
        // Taken before the change, since open() has already caused one crm.get that must not pass
        // for the reload.
        const qint64 reloadFrom = peer().frames().size();
        // The comparison covers the whole object: only the id and the changed field are sent, not
        // the rest of the contact.
        QCOMPARE_JSON(sent(QStringLiteral("crm.update"), [&] { page()->changeStatus(QStringLiteral("partenaire")); }),
                      quotedJson("{'id':'ct_1','status':'partenaire'}"));
        waitForReload(int(reloadFrom));

        // The picker opens a week ahead; the chosen day is sent.
        Clock::setNowSource([] { return kNow; });
        const QVariantMap range = page()->followupPicker();
        // 7 × 86400 s lead from 12 March 10:00 to 19 March 10:00. The value passes through a
        // double, the number type of QML, which holds seconds of this size exactly.
        QCOMPARE(qint64(range.value("initial").toDouble()), kNow.toSecsSinceEpoch() + 7 * 86400);
        const qint64 day = QDateTime(QDate(2025, 3, 19), QTime(0, 0)).toSecsSinceEpoch();
        Json params = sent(QStringLiteral("crm.update"), [&] { page()->setFollowup(day); });
        // The default of 0 turns a missing key into a failed comparison instead of an exception.
        QCOMPARE(params.value("next_followup_unix", qint64(0)), day);
        params = sent(QStringLiteral("crm.update"), [&] { page()->clearFollowup(); });
        // Clearing means sending an explicit null. The key is looked up first because operator[]
        // would insert a null for a missing one, and the second test would then pass by itself.
        QVERIFY(params.contains("next_followup_unix") && params["next_followup_unix"].is_null());

        // Failures are said; the reload shows the stored state.
        peer().replyError(QStringLiteral("crm.update"), QStringLiteral("refusé"));
        page()->changeStatus(QStringLiteral("inactif"));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Le statut n'a pas pu être changé."));
        // The peer still answers crm.get with the contact of marie(), so the refused status must
        // not stay on the button.
        QCOMPARE(text("statusButton"), QStringLiteral("Client"));
        peer().replyError(QStringLiteral("crm.update"), QStringLiteral("refusé"));
        // Counted after the earlier changes and before the call, so that only the reload caused by
        // this failure is accepted.
        const int from = int(peer().frames().size());
        page()->setFollowup(day);
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("La date de relance n'a pas pu être enregistrée."));
        waitForReload(from);
        // The stored contact has no follow-up date, so the line returns to its invitation and does
        // not keep the refused day.
        QCOMPARE(textIn(QStringLiteral("followupLine"), QStringLiteral("lineText")),
                 QStringLiteral("Définir une relance…"));
    }

    // Notes typed are kept: a failed save stays in the editor with the text,
    // and a reload while editing does not overwrite it.
    void notesAreNotLost()
    {
        open(marie());
        click(QStringLiteral("editNotesButton"));
        QQuickItem* editor = find(QStringLiteral("notesEditor"));
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->property("text").toString(), QStringLiteral("Préfère être appelée le matin."));
        // Typing refreshes the notes alone, not the rest of the page.
        QSignalSpy pageChanged(page(), &ContactDetailState::changed);
        QSignalSpy notesChanged(page(), &ContactDetailState::notesTextChanged);
        editor->setProperty("text", QStringLiteral("  Rappeler jeudi."));
        editor->setProperty("text", QStringLiteral("  Rappeler jeudi.  "));
        // Two different texts give two signals. They are emitted within setProperty() itself, so
        // the counts can be compared without waiting.
        QCOMPARE(notesChanged.count(), 2);
        QCOMPARE(pageChanged.count(), 0);

        // A reload (another change elsewhere) keeps what is typed.
        peer().replyOk(QStringLiteral("crm.get"), marie("Autre texte"));
        page()->reload();
        QTRY_COMPARE(page()->contact()->notes(), QStringLiteral("Autre texte"));
        // The stored notes and the typed ones are separate values: the wait above shows that the
        // first has been replaced, this line that the second has not.
        QCOMPARE(page()->notesText(), QStringLiteral("  Rappeler jeudi.  "));

        peer().replyError(QStringLiteral("crm.update"), QStringLiteral("disque plein"));
        // The text is trimmed only for sending; the editor below still holds it with its spaces.
        QCOMPARE_JSON(sent(QStringLiteral("crm.update"), [&] { click(QStringLiteral("saveNotesButton")); }),
                      quotedJson("{'id':'ct_1','notes':'Rappeler jeudi.'}"));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Les notes n'ont pas pu être enregistrées."));
        QVERIFY(page()->editingNotes());
        // Waited for so that the second save starts only when the failed one is over.
        QTRY_VERIFY(!page()->savingNotes());
        QCOMPARE(editor->property("text").toString(), QStringLiteral("  Rappeler jeudi.  "));

        // Saved: the editor closes and the stored notes show.
        peer().replyOk(QStringLiteral("crm.update"));
        // The peer does not store what it is sent, so the contact with the saved notes has to be
        // supplied for the reload; the earlier reply would bring back the other text.
        peer().replyOk(QStringLiteral("crm.get"), marie("Rappeler jeudi."));
        click(QStringLiteral("saveNotesButton"));
        QTRY_VERIFY(!page()->editingNotes());
        QTRY_COMPARE(text("notesText"), QStringLiteral("Rappeler jeudi."));

        // Cancel puts the stored notes back.
        click(QStringLiteral("editNotesButton"));
        QTRY_VERIFY(editor->isVisible());
        editor->setProperty("text", QStringLiteral("brouillon"));
        click(QStringLiteral("cancelNotesButton"));
        // Not waited for, unlike after a save: cancelling depends on no reply, so the editor is
        // closed by the time the click returns.
        QVERIFY(!page()->editingNotes());
        QCOMPARE(page()->notesText(), QStringLiteral("Rappeler jeudi."));
    }

    // Only the daemon's "no such contact" shows "Contact introuvable.".
    void reloadFailures()
    {
        open(marie());
        // An error reply says nothing about whether the contact exists, so the page keeps the last
        // one it read and only reports the message.
        peer().replyError(QStringLiteral("crm.get"), QStringLiteral("base verrouillée"));
        page()->reload();
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("Impossible de recharger le contact : base verrouillée"));
        QVERIFY(find(QStringLiteral("contactFlick"))->isVisible());
        QCOMPARE(text("contactTitle"), QStringLiteral("Marie Dupont"));

        // A successful reply holding null is how the peer says that there is no such contact; only
        // this takes the sections off the screen.
        peer().replyOk(QStringLiteral("crm.get"), Json());
        page()->reload();
        QTRY_VERIFY(find(QStringLiteral("notFoundText"))->isVisible());
        QVERIFY(!find(QStringLiteral("contactFlick"))->isVisible());
    }

    // A first load that fails says why and offers a retry.
    void firstLoadFails()
    {
        // open() cannot be used here: it sets a good reply and waits for the sections, which a
        // failed load does not show.
        peer().replyError(QStringLiteral("crm.get"), QStringLiteral("Timeout"));
        m_window = std::make_unique<QmlWindow>(kPage, 720, 1400);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY(find(QStringLiteral("loadErrorState"))->isVisible());
        // A timeout must not be presented as a missing contact.
        QVERIFY(!find(QStringLiteral("notFoundText"))->isVisible());
        peer().replyOk(QStringLiteral("crm.get"), marie());
        page()->reload();
        QTRY_VERIFY(find(QStringLiteral("contactFlick"))->isVisible());
    }

    // A failed deletion is said and the page stays; a done one closes it.
    void deletion()
    {
        open(marie());
        // Created before the first attempt, so its count spans the whole method: 0 after the
        // cancelled and the refused deletion, 1 after the accepted one.
        QSignalSpy closed(page(), &ContactDetailState::closeRequested);
        click(QStringLiteral("deleteContactButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        // Looked up with findObject() because a dialog is a QObject but not an item of the visual
        // tree, where find() searches.
        QCOMPARE(m_window->findObject(QStringLiteral("deleteDialog"))->property("text").toString(),
                 QStringLiteral("« Marie Dupont » sera définitivement supprimé."));
        QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("deleteDialog")), "reject");
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("deleteDialog")));
        // Compared after the dialog has closed, so that a request sent by the rejection itself
        // would already have been caused.
        QCOMPARE(peer().countOf(QStringLiteral("crm.delete")), 0);

        peer().replyError(QStringLiteral("crm.delete"), QStringLiteral("verrou"));
        click(QStringLiteral("deleteContactButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        click(QStringLiteral("confirmDelete"));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("❌ Impossible de supprimer le contact. Vérifiez la connexion."));
        QCOMPARE(closed.count(), 0);
        QVERIFY(find(QStringLiteral("contactFlick"))->isVisible());

        peer().replyOk(QStringLiteral("crm.delete"));
        // Called on the state directly, past the dialog, whose path to the deletion the refused
        // attempt above has covered.
        page()->deleteContact();
        QTRY_COMPARE(closed.count(), 1);
    }

    // The interaction dialog: trimmed text with the kind chosen; a failure
    // keeps it open with its text.
    void interactionDialog()
    {
        open(marie());
        QVariant dialogValue;
        QMetaObject::invokeMethod(m_window->root(), "_addInteraction", Q_RETURN_ARG(QVariant, dialogValue));
        // The QML function returns the dialog it opened, which gives access to its title; the
        // items inside are still found by name.
        QObject* dialog = dialogValue.value<QObject*>();
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("interactionDialog")));
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Interaction · Marie Dupont"));
        QQuickItem* textArea = find(QStringLiteral("interactionText"));
        textArea->setProperty("text", QStringLiteral("   "));
        // Spaces alone do not count as content. The enabled state is read as a property because
        // click() would emit the signal even on a disabled button.
        QVERIFY(!find(QStringLiteral("interactionAdd"))->isEnabled());
        textArea->setProperty("text", QStringLiteral("  Visite du chantier  "));
        // Selects the kind sent below as `rdv`; the signal is emitted by name, as in click().
        QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("dialogKind_rdv")), "tapped"));

        peer().replyError(QStringLiteral("crm.add_interaction"), QStringLiteral("non"));
        // The content is sent without its outer spaces, while the text area keeps them after the
        // failure, so nothing typed is altered.
        QCOMPARE_JSON(sent(QStringLiteral("crm.add_interaction"), [&] { click(QStringLiteral("interactionAdd")); }),
                      quotedJson("{'contact_id':'ct_1','kind':'rdv','content':'Visite du chantier'}"));
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Erreur lors de l'ajout."));
        QVERIFY(m_window->isOpen(QStringLiteral("interactionDialog")));
        QCOMPARE(textArea->property("text").toString(), QStringLiteral("  Visite du chantier  "));

        peer().replyOk(QStringLiteral("crm.add_interaction"));
        // Counted before the accepted attempt, so that the crm.get sent by open() is not mistaken
        // for the reload that follows it.
        const int from = int(peer().frames().size());
        click(QStringLiteral("interactionAdd"));
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("interactionDialog")));
        waitForReload(from);
    }
};

QUORVAL_TEST_MAIN(TestContactPage)
#include "test_contact_page.moc"
