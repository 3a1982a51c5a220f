/*
 * Runs the document editor, its pickers and the lines table as real QML windows and checks them
 * from the outside. init() starts a link and a peer with fresh records and waits for the holders
 * to fill; openEditor() then builds the window, and the tests find items by name, emit their
 * clicked signal or set their text. Results are read from visible items, from the requests that
 * reached the peer and from the router's location. cleanup() takes it all down again, as the
 * router and the holder registry are shared by the whole process.
 */
#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "crm_records.h"
#include "devis_records.h"
#include "look/qml_window.h"
#include "stored_documents.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"

#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported by name, or "import Quorval" in the windows
// below would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

constexpr qint64 kNow = 1767225600; // 2026-01-01

// Replaces each single quote with a double one, so JSON can be written without escapes. Values
// containing an apostrophe cannot be written this way.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

} // namespace

// The document editor and its pickers offscreen, on the registry's holders
// and the test peer serving the development daemon's records.
class TestDevisFormScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Kept as members because tests go back to them: one reinstalls the handlers after overriding
    // one, another reads a stored record directly.
    std::unique_ptr<DevisRecords> m_records;
    std::unique_ptr<CrmRecords> m_contacts;
    std::unique_ptr<QmlWindow> m_window;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // Yields null when no such item is shown, so it can be used as a condition; find() is for
    // items the test requires.
    QQuickItem* shown(const QString& name) const { return m_window->shown(name); }
    // Looks below one parent. Each line and template tile repeats the same item names, so a search
    // over the whole window could return another row's item.
    QQuickItem* in(QQuickItem* parent, const QString& name) const
    {
        return QmlFind::item(parent, name);
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    bool isOpen(const QString& name) const { return m_window->isOpen(name); }
    // Emits the signal directly, without a mouse event, so position and the enabled state play no
    // part: a disabled chip receives it too. A failed QVERIFY here returns from this helper only,
    // and the test goes on.
    void click(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    // Sets the property in one step; no key events are sent.
    void type(QQuickItem* field, const QString& value) { field->setProperty("text", value); }
    QString snack() const { return m_window->snackText(); }

    // The editor as the router makes it, once loaded.
    void openEditor(const QByteArray& arguments)
    {
        // The list is placed under the editor in the router, so that closing the editor leads back
        // to /devis, which the save tests wait for.
        Router::instance().go(QStringLiteral("/devis"));
        Router::instance().push(QStringLiteral("/devis/edit"));
        // The arguments are pasted in as a JavaScript object. The parentheses around them make QML
        // read the braces as an object and not as a block of code.
        m_window = std::make_unique<QmlWindow>(
            "import Quorval\nDevisFormScreen { routeArguments: (" + arguments + ") }", 1000, 900);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        // Loading is asynchronous, so the tests may look at fields only after the indicator has
        // gone.
        QTRY_VERIFY(!find("loadingIndicator")->isVisible());
    }
    // Searches the holder's list, which init() has waited for, so no id is fixed in the tests.
    QString firstId(const char* type, const char* status) const
    {
        return StoredDocuments::firstId(HolderRegistry::instance().devis().documents(), type,
                                        status);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }
    void init()
    {
        // The handlers are installed on the link's peer, so the link comes first.
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_records = std::make_unique<DevisRecords>([] { return kNow; });
        m_records->install(m_link->peer);
        m_contacts = std::make_unique<CrmRecords>([] { return kNow; });
        m_contacts->install(m_link->peer);
        // The tests read both lists at once, for instance as contacts[3], so neither may still be
        // empty when they start.
        QTRY_VERIFY(!HolderRegistry::instance().devis().documents().isEmpty());
        QTRY_VERIFY(!HolderRegistry::instance().crm().contacts().isEmpty());
    }
    void cleanup()
    {
        // The window goes first, while the holders it is bound to still have their link. The
        // records go after the link, so the peer they were installed on is gone before they are.
        m_window.reset();
        m_link.reset();
        m_records.reset();
        m_contacts.reset();
        Router::instance().reset();
    }

    void aNewQuoteIsTypedWithLiveTotalsAndSaved()
    {
        openEditor("{ typeDoc: 'devis' }");
        QCOMPARE(text("appBarTitle"), QStringLiteral("Nouveau Devis"));
        QVERIFY(find("loadTemplateButton")->isVisible());
        // With a single line the delete button is hidden; it appears on both lines as soon as
        // there are two.
        QVERIFY(!shown("removeLigneButton")); // one line: no deletion
        click("addLigneButton");
        QTRY_VERIFY(shown("ligne1"));
        QVERIFY(in(find("ligne0"), "removeLigneButton")->isVisible());
        QVERIFY(in(find("ligne1"), "removeLigneButton")->isVisible());
        QMetaObject::invokeMethod(in(find("ligne1"), "removeLigneButton"), "clicked");
        QTRY_VERIFY(!shown("ligne1"));

        QQuickItem* line = find("ligne0");
        type(in(line, "designationField"), QStringLiteral("Pose de plinthes"));
        type(in(line, "quantiteField"), QStringLiteral("2"));
        type(in(line, "prixField"), QStringLiteral("10,5"));
        type(in(line, "remiseField"), QStringLiteral("10"));
        // 2 × 10.5 less 10 % is 18.90, 20 % of it is 3.78, and the sum is 22.68. The setters act
        // at once, so no waiting is needed.
        QCOMPARE(text("totalHtValue"), QStringLiteral("18.90 €"));
        QCOMPARE(text("totalTvaValue"), QStringLiteral("3.78 €"));
        QCOMPARE(text("totalTtcValue"), QStringLiteral("22.68 €"));

        // A price that is no number is marked and blocks the save.
        type(in(line, "prixField"), QStringLiteral("dix"));
        QCOMPARE(in(line, "prixFieldHelp")->property("text").toString(),
                 QStringLiteral("Nombre invalide"));
        QVERIFY(!find("saveButton")->isEnabled());
        QCOMPARE(text("totalHtValue"), QStringLiteral("0.00 €"));
        type(in(line, "prixField"), QStringLiteral("1 234,5"));
        QVERIFY(find("saveButton")->isEnabled());
        // Quantity 2 and the 10 % discount are still in place: 2 × 1234.5 × 0.9 = 2222.10.
        QCOMPARE(text("totalHtValue"), QStringLiteral("2222.10 €"));

        type(find("objetField"), QStringLiteral("Plinthes du séjour"));
        type(find("clientNomField"), QStringLiteral("Claire Bernard"));
        // Taken before the click, so the wait finds the request this save sends.
        const int from = m_link->peer.frames().size();
        click("saveButton");
        const Json params = m_link->peer.waitForMethod("devis.create", from).at("params");
        QCOMPARE_JSON(params["objet"], Json("Plinthes du séjour"));
        QCOMPARE_JSON(params["lignes"][0]["prix_unitaire_ht"], Json(1234.5));
        // Json() is null: a quote sends its due date as null.
        QCOMPARE_JSON(params["echeance_unix"], Json());
        // Saved: the editor closes.
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/devis"));
    }

    void aNewDocumentFromAContactShowsItAndCanLetItGo()
    {
        // The contact page hands a crmContact value as the route's extra.
        openEditor("{ typeDoc: 'devis', contact: CrmProvider.contacts[3] }");
        // The fourth contact has both a company and a person's name: the company fills the client
        // field, the label shows both, and the title chip shows the person.
        QCOMPARE(text("clientNomField"), QStringLiteral("Boulangerie Moreau"));
        QCOMPARE(text("clientEmailField"), QStringLiteral("contact@boulangerie-moreau.fr"));
        QVERIFY(find("contactPill")->isVisible());
        QCOMPARE(text("contactLabel"), QStringLiteral("Paul Moreau · Boulangerie Moreau"));
        QTRY_VERIFY(shown("titleContactChip"));
        QCOMPARE(text("titleContactChip"), QStringLiteral("Paul Moreau"));

        click("unlinkContactButton");
        QTRY_VERIFY(!shown("titleContactChip"));
        QVERIFY(!find("contactPill")->isVisible());
        // Letting the contact go clears the pill and the title chip, but the client's name stays
        // in the document.
        QCOMPARE(text("clientNomField"), QStringLiteral("Boulangerie Moreau"));
    }

    void aStoredDocumentThatCannotBeLoadedOffersNoSave()
    {
        openEditor("{ documentId: 'doc_999', typeDoc: 'devis' }");
        // The failure view takes the place of the form body, and the save button is hidden rather
        // than just disabled.
        QTRY_VERIFY(find("loadFailure")->isVisible());
        QCOMPARE(m_window->shownText("emptyText"), QStringLiteral("Document introuvable"));
        QVERIFY(!find("saveButton")->isVisible());
        QVERIFY(!find("formBody")->isVisible());
        QCOMPARE(text("appBarTitle"), QStringLiteral("Modifier Devis"));
    }

    void anIssuedInvoiceIsLocked()
    {
        // The route says devis although the record is an invoice. The invoice's locked notice
        // below shows that the loaded record decides.
        openEditor("{ documentId: '" + firstId("facture", "payée").toUtf8() +
                   "', typeDoc: 'devis' }");
        QVERIFY(find("lockedNotice")->isVisible());
        QVERIFY(text("lockedNoticeText")
                    .startsWith(QStringLiteral("Facture émise : le contenu est verrouillé")));
        // The guillemets stay with the words they quote at any width.
        QVERIFY(text("lockedNoticeText").contains(QStringLiteral("«\u00A0Paiement reçu\u00A0»")));
        QVERIFY(find("lockedChip")->isVisible());
        QVERIFY(!find("saveButton")->isVisible());
        // The content is closed field by field: text is read-only, the date is disabled and adding
        // a line is hidden. The notes further down stay editable.
        QVERIFY(find("objetField")->property("readOnly").toBool());
        QVERIFY(!find("dateField")->isEnabled());
        QVERIFY(!find("addLigneButton")->isVisible());
        QVERIFY(!find("status_brouillon")->isEnabled());
        QVERIFY(find("status_payée")->property("checked").toBool());
        QVERIFY(!find("notesField")->property("readOnly").toBool());
        QVERIFY(find("origineChip")->isVisible());
    }

    // The path that once made a second invoice: an invoiced quote, one tap
    // on "Accepté", then the conversion. It stays hidden, and the save
    // leaves "facturé" stored.
    void anInvoicedQuoteOffersNoSecondInvoice()
    {
        const QString quoteId = firstId("devis", "facturé");
        openEditor("{ documentId: '" + quoteId.toUtf8() + "', typeDoc: 'devis' }");
        QTRY_VERIFY(find("factureLieeChip")->isVisible());
        QVERIFY(!find("convertButton")->isVisible());
        QVERIFY(!find("status_accepté")->isEnabled());
        // The chip is disabled, yet this click still emits its signal. The form itself must refuse
        // the status, or the convert button would come back.
        click("status_accepté");
        QVERIFY(!find("status_accepté")->property("checked").toBool());
        QVERIFY(!find("convertButton")->isVisible());

        const int from = m_link->peer.frames().size();
        click("saveButton");
        const Json params = m_link->peer.waitForMethod("devis.update", from).at("params");
        // The status is left out of the update altogether, so the daemon has nothing to replace
        // "facturé" with.
        QVERIFY(!params.contains("status"));
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/devis"));
        QCOMPARE(m_link->peer.countOf("devis.to_facture"), 0);
        // Asks the records directly instead of the holder's copy, to see what is really stored.
        const Json stored = m_records->handle("devis.get", Json{{"id", toStd(quoteId)}}).result;
        QCOMPARE_JSON(stored["status"], Json("facturé"));
    }

    void theContactPickerSearchesAndLinks()
    {
        openEditor("{ typeDoc: 'facture' }");
        // Typed before the contact is linked, to show later that linking does not replace it.
        type(find("clientNomField"), QStringLiteral("M. Martin"));
        click("linkContactButton");
        QTRY_VERIFY(isOpen("contactPicker"));
        type(find("contactSearch"), QStringLiteral("plomb"));
        QTRY_VERIFY(shown("contact0"));
        QVERIFY(!shown("contact1"));
        QCOMPARE(in(find("contact0"), "contactInitial")->property("text").toString(),
                 QStringLiteral("P"));
        // A search without results in between matters: the contact0 found after the next search
        // cannot be left over from the first one.
        type(find("contactSearch"), QStringLiteral("zz"));
        QTRY_COMPARE(m_window->shownText("contactsEmpty"),
                     QStringLiteral("Aucun résultat pour \"zz\"."));
        // The same word in capitals finds the same contact, as the search ignores case.
        type(find("contactSearch"), QStringLiteral("PLOMB"));
        QTRY_VERIFY(shown("contact0"));
        QMetaObject::invokeMethod(find("contact0"), "clicked");
        QTRY_VERIFY(!isOpen("contactPicker"));
        QVERIFY(find("contactPill")->isVisible());
        QCOMPARE(text("contactLabel"), QStringLiteral("Plomberie du Sud"));
        // The typed name stays; the empty e-mail is filled.
        QCOMPARE(text("clientNomField"), QStringLiteral("M. Martin"));
        QCOMPARE(text("clientEmailField"), QStringLiteral("contact@plomberie-du-sud.fr"));
        click("unlinkContactButton");
        QTRY_VERIFY(find("linkContactButton")->isVisible());
        // The e-mail came from the contact but is now the document's own, so unlinking leaves it.
        QCOMPARE(text("clientEmailField"), QStringLiteral("contact@plomberie-du-sud.fr"));
    }

    void templatesAreOfferedAppliedDeletedAndSaved()
    {
        openEditor("{ typeDoc: 'devis' }");
        click("loadTemplateButton");
        QTRY_VERIFY(isOpen("templatePicker"));
        // Fewer than four templates, so they are offered without filtering by type.
        QCOMPARE(text("templateCount"), QStringLiteral("2"));
        QCOMPARE(in(find("template0"), "templateSubtitle")->property("text").toString(),
                 QStringLiteral("Devis · Entretien annuel de chaudière gaz · 2 lignes"));

        // A refused deletion keeps the tile and says why.
        m_link->peer.setHandler("devis.template.delete", [](const Json& r) -> std::optional<Json> {
            return DaemonPeer::errorReply(r, QStringLiteral("Modèle verrouillé"));
        });
        // The tile's button only opens the confirmation; the request leaves after confirmDelete.
        QMetaObject::invokeMethod(in(find("template0"), "deleteTemplate"), "clicked");
        QTRY_VERIFY(isOpen("deleteTemplateDialog"));
        QCOMPARE(text("confirmText"),
                 QStringLiteral("« Entretien chaudière annuel » sera définitivement supprimé."));
        click("confirmDelete");
        QTRY_COMPARE(m_window->shownText("templateFailure"),
                     QStringLiteral("Suppression impossible : Modèle verrouillé"));
        QCOMPARE(text("templateCount"), QStringLiteral("2"));

        // An accepted one removes it.
        m_records->install(m_link->peer);
        // Installing the records again has put the normal delete handler back in place of the
        // refusing one.
        QMetaObject::invokeMethod(in(find("template0"), "deleteTemplate"), "clicked");
        QTRY_VERIFY(isOpen("deleteTemplateDialog"));
        click("confirmDelete");
        QTRY_COMPARE(text("templateCount"), QStringLiteral("1"));

        // The tiles are numbered by position, so after the deletion template0 is the one that was
        // second.
        QMetaObject::invokeMethod(find("template0"), "clicked");
        QTRY_VERIFY(!isOpen("templatePicker"));
        QTRY_COMPARE(snack(), QStringLiteral("Modèle « Peinture d'une pièce » appliqué"));
        QCOMPARE(text("objetField"), QStringLiteral("Mise en peinture d'une pièce"));
        QVERIFY(shown("ligne1"));

        // Saved back as a template, named after the object by default.
        click("saveTemplateButton");
        QTRY_VERIFY(isOpen("saveTemplateDialog"));
        // The proposed name is the document's current object, which the applied template has just
        // set. The typed replacement is trimmed before it is sent.
        QCOMPARE(text("templateNameField"), QStringLiteral("Mise en peinture d'une pièce"));
        type(find("templateNameField"), QStringLiteral("  Peinture salon  "));
        click("saveTemplateConfirm");
        QTRY_COMPARE(snack(), QStringLiteral("Modèle « Peinture salon » sauvegardé ✓"));
        QCOMPARE_JSON(m_link->peer.frameOf("devis.template.save")->at("params")["name"],
                      Json("Peinture salon"));
    }

    void theLinesTableShowsEachLine()
    {
        // Replaces the list reply with one document whose lines cover a known and an unknown unit,
        // a whole and a fractional quantity, and a line with and one without a discount.
        m_link->peer.setHandler("devis.list", [](const Json& r) -> std::optional<Json> {
            return DaemonPeer::okReply(
                r,
                parse("{'documents':[{'id':'x','lignes':["
                      "{'designation':'Pose','quantite':3,'unite':'HUR','prix_unitaire_ht':45,'"
                      "taux_tva':20},"
                      "{'designation':'Sable','quantite':1.5,'unite':'sac','prix_unitaire_ht':12.5,"
                      "'taux_tva':5.5,'remise_pct':10}]}]}"));
        });
        // init() has already loaded the usual records, so the list must be fetched again before
        // the table is bound to its first document.
        TaskWait::result(HolderRegistry::instance().devis().refresh());
        m_window = std::make_unique<QmlWindow>(
            "import Quorval\nDevisLignesTable { document: DevisProvider.documents[0] }", 800, 300);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        // Collects the texts of a row's direct children in order. Children without a text property
        // are skipped, so only real cells are compared.
        const auto cells = [&](const char* row) {
            QStringList texts;
            for (QQuickItem* cell : find(QString::fromLatin1(row))->childItems()) {
                if (cell->property("text").isValid())
                    texts << cell->property("text").toString();
            }
            return texts;
        };
        QCOMPARE(cells("lignesHeader"),
                 (QStringList{"Désignation", "Qté", "Unité", "PU HT", "TVA", "Total HT"}));
        // A whole quantity is shown without decimals, and the code HUR as "Heure". 3 × 45 gives
        // 135.00.
        QCOMPARE(cells("lignesRow0"),
                 (QStringList{"Pose", "3", "Heure", "45.00 €", "20 %", "135.00 €"}));
        // 1.5 × 12.5 = 18.75, less 10 % is 16.875, shown as 16.88. An unknown unit is shown as
        // stored.
        QCOMPARE(cells("lignesRow1"),
                 (QStringList{"Sable", "1.50", "sac", "12.50 €", "5,5 %", "16.88 €"}));
    }

    void theDatePickerSetsTheDate()
    {
        openEditor("{ typeDoc: 'facture' }");
        QCOMPARE(find("dateField")->property("dateText").toString(), QStringLiteral("01/01/2026"));
        QCOMPARE(find("echeanceField")->property("dateText").toString(),
                 QStringLiteral("31/01/2026"));
        click("dateField");
        QTRY_VERIFY(isOpen("datePicker"));
        QMetaObject::invokeMethod(find("day15"), "clicked");
        click("dateOk");
        QTRY_VERIFY(!isOpen("datePicker"));
        // 15 January plus thirty days is 14 February, so the due date has moved along with the
        // date.
        QCOMPARE(find("dateField")->property("dateText").toString(), QStringLiteral("15/01/2026"));
        // The due date follows until one is picked.
        QCOMPARE(find("echeanceField")->property("dateText").toString(),
                 QStringLiteral("14/02/2026"));
        click("echeanceField");
        QTRY_VERIFY(isOpen("datePicker"));
        QMetaObject::invokeMethod(find("day20"), "clicked");
        // A day chosen in the picker counts only once confirmed. Cancelling drops the 20th and
        // leaves the derived due date.
        click("dateCancel");
        QTRY_VERIFY(!isOpen("datePicker"));
        QCOMPARE(find("echeanceField")->property("dateText").toString(),
                 QStringLiteral("14/02/2026"));
    }
};

// As this class is declared in a .cpp file too, its moc code is included right after this line.
QUORVAL_TEST_MAIN(TestDevisFormScreen)
#include "test_devis_form_screen.moc"
