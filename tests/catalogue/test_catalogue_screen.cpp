/*
 * Drives the catalogue screen offscreen against a scripted test peer, and checks both what it
 * shows and the requests it sends. Before each test, init() sets the reply to catalogue.list and
 * waits for the provider's first load to end; the test then changes replies or holds them back and
 * opens a window, mostly through openScreen(). Items are found by object name and driven through
 * properties and signals. Replies and dialog changes come through the event loop, hence the QTRY
 * checks. The link, the window and the registry's holders are shared by the helpers, and cleanup()
 * drops the window before the link.
 */
#include "core/providers/catalogue_provider.h"
#include "core/providers/theme_provider.h"
#include "look/qml_window.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/theme.h"

#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be referenced by its class, or the linker may leave it out
// and `import Quorval` would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// Written with ' for ", turned into JSON by quotedJson(). c2 has no type_prestation on purpose for
// the checks below: it must show and save as a service, while c1 is a 'vente'.
const char* const kTwo =
    "[{'id':'c1','type_prestation':'vente','nom':'Ciment 35 kg','description':'Sac',"
    "'prix_unitaire_ht':9.8,'tva_taux':20,'unite':'u','created_at_unix':1,'updated_at_unix':1},"
    "{'id':'c2','nom':'Isolation des combles','description':'Laine soufflée',"
    "'prix_unitaire_ht':150,'tva_taux':5.5,'unite':'m2','created_at_unix':1,"
    "'updated_at_unix':1}]";

const QByteArray kScreen = "import Quorval\nCatalogueScreen {}";

// The colour a kit control is drawn on: its background, or the last
// rectangle in it (the surface over the shadow).
QColor surfaceOf(QObject* control)
{
    // Read by name, so controls of different classes go through the same path. A missing property,
    // or one that holds no item, gives null here.
    auto* background = control->property("background").value<QQuickItem*>();
    if (!background)
        return QColor();
    // inherits() compares class names up the chain, so this needs no private Qt header and still
    // matches a type derived from Rectangle in QML.
    if (background->inherits("QQuickRectangle"))
        return background->property("color").value<QColor>();
    const QList<QQuickItem*> children = background->childItems();
    // Backwards, because among siblings of equal z the last one is painted on top. Only direct
    // children are looked at; a rectangle nested deeper gives the invalid colour below, which
    // equals no valid one.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->inherits("QQuickRectangle"))
            return (*it)->property("color").value<QColor>();
    return QColor();
}

// The name has the form #aarrggbb in lower case, such as #ffffffff for opaque white, so the
// opacity is compared too. `property` serves the controls whose colour has another name, such as
// contentColor.
QString colourOf(QObject* item, const char* property = "color")
{
    return item->property(property).value<QColor>().name(QColor::HexArgb);
}

} // namespace

// The catalogue screen offscreen, on the registry's holders and the test peer.
class TestCatalogueScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Declared after m_link, so it is also destroyed first if cleanup() has not reset it.
    std::unique_ptr<QmlWindow> m_window;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // The cards hold items of the same names (itemName, typeIcon), so the search must start from
    // one card; a search of the whole window could return the other card's.
    QQuickItem* shownIn(const QString& parent, const QString& name) const
    {
        return QmlFind::item(find(parent), name, QmlFind::Visibility::VisibleOnly);
    }
    // A property that does not exist reads as an empty string too, so an empty result alone does
    // not prove that the item has a text.
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    bool shown(const QString& name) const { return find(name)->isVisible(); }
    // Emits the signal by name without any mouse event, so a disabled or covered button would
    // react as well. Tests that care about that check isEnabled() or isVisible() themselves. A
    // failed QVERIFY leaves this helper only, not the test that called it.
    void click(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    void clickIn(const QString& card, const QString& button)
    {
        QQuickItem* item = QmlFind::item(find(card), button);
        QVERIFY(item);
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }
    void type(const QString& field, const QString& value)
    {
        // Sets the whole text at once, with no key events, so whatever depends on typing is not
        // exercised.
        find(field)->setProperty("text", value);
    }
    QString snack() const { return m_window->snackText(); }
    bool dialogOpen() const { return m_window->isOpen(QStringLiteral("catalogueItemDialog")); }
    QString dialogTitle() const
    {
        return m_window->findObject(QStringLiteral("catalogueItemDialog"))
            ->property("title")
            .toString();
    }
    void openScreen()
    {
        // Counted before the window exists, so the helper works however many loads came earlier:
        // after init() the count is 1, and the opening must bring it to 2.
        const int lists = m_link->peer.countOf("catalogue.list");
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        // Each opening reloads.
        QTRY_COMPARE(m_link->peer.countOf("catalogue.list"), lists + 1);
        // Waited for after the request has been seen. Checked on its own, isLoading() could still
        // be false because the load had not started.
        QTRY_VERIFY(!HolderRegistry::instance().catalogue().isLoading());
    }
    // The fields of the open dialog, in their order.
    void fill(const QString& nom, const QString& prix, const QString& unite, const QString& tva)
    {
        // The description and the type picker are left as they are, so a test that needs them sets
        // them itself.
        type("nomField", nom);
        type("prixField", prix);
        type("uniteField", unite);
        type("tvaField", tva);
    }
    // `from` is a position in the peer's frames, taken before the action so that an older request
    // of the same method is not picked up. When no frame comes, the null Json makes the caller's
    // comparison fail instead of at() throwing.
    Json sentItem(const char* method, int from)
    {
        const Json frame = m_link->peer.waitForMethod(method, from);
        return frame.is_null() ? Json() : frame.at("params");
    }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        // Set before the provider is first asked for, as it loads as soon as it is created.
        m_link->peer.replyOk("catalogue.list", quotedJson(kTwo));
        // Made before the screen: its own load at creation is over.
        CatalogueProvider& catalogue = HolderRegistry::instance().catalogue();
        // Both conditions are needed: a count of 1 says that the request arrived, and isLoading()
        // that its reply was handled. A load still running here would blur the count that
        // openScreen() starts from.
        QTRY_VERIFY(m_link->peer.countOf("catalogue.list") == 1 && !catalogue.isLoading());
    }
    void cleanup()
    {
        // The window goes first, so that no binding of the screen still reads the holders while
        // the link is taken down.
        m_window.reset();
        m_link.reset();
    }

    void theList()
    {
        openScreen();
        QVERIFY(!shown("emptyState"));
        QVERIFY(shown("addButton"));
        QCOMPARE(shownIn("catalogueCard_c1", "itemName")->property("text").toString(),
                 QStringLiteral("Ciment 35 kg"));
        // Prices have two decimals and rates one, with a dot: 9.8 gives 9.80 and 20 gives 20.0,
        // while 5.5 stays 5.5.
        QCOMPARE(shownIn("catalogueCard_c1", "itemSubtitle")->property("text").toString(),
                 QStringLiteral("9.80 € HT / u  (TVA 20.0%)"));
        QCOMPARE(shownIn("catalogueCard_c2", "itemSubtitle")->property("text").toString(),
                 QStringLiteral("150.00 € HT / m2  (TVA 5.5%)"));
        QCOMPARE(shownIn("catalogueCard_c1", "typeIcon")->property("name").toString(),
                 QStringLiteral("inventory_2"));
        // c2 has no type in the data, so this icon is also the one for an item whose type is
        // missing.
        QCOMPARE(shownIn("catalogueCard_c2", "typeIcon")->property("name").toString(),
                 QStringLiteral("handyman"));

        QCOMPARE(find("catalogueList")->property("count").toInt(), 2);

        // A reload while the list shows keeps it shown, without the spinner.
        HeldRequests lists;
        // Takes over from the ready reply set in init(), so the reload stays pending while the
        // checks below run.
        lists.install(m_link->peer, "catalogue.list");
        click("refreshButton");
        QTRY_COMPARE(lists.requests.size(), 1);
        // Without this check, the hidden spinner below could simply mean that the load was over.
        QVERIFY(HolderRegistry::instance().catalogue().isLoading());
        QVERIFY(shown("catalogueList"));
        QVERIFY(!shown("loadingIndicator"));
        // The held request is answered and the load waited for, so nothing is left pending when
        // `lists` goes out of scope.
        m_link->peer.answer(lists.requests[0],
                            DaemonPeer::okReply(lists.requests[0], quotedJson(kTwo)));
        QTRY_VERIFY(!HolderRegistry::instance().catalogue().isLoading());
    }

    void deletingTheLastItemBringsBackTheEmptyState()
    {
        // One item only, so a single deletion empties the list. It must be set before the screen
        // opens, since the opening reloads and replaces the two items that init() loaded.
        m_link->peer.replyOk("catalogue.list", Json::array({quotedJson(kTwo).at(0)}));
        openScreen();
        clickIn("catalogueCard_c1", "deleteButton");
        QTRY_VERIFY(m_window->isOpen("deleteDialog"));
        QCOMPARE(m_window->findObject("deleteDialog")->property("title").toString(),
                 QStringLiteral("Supprimer"));
        QCOMPARE(text("confirmText"),
                 QStringLiteral("Voulez-vous vraiment supprimer \"Ciment 35 kg\" de votre "
                                "catalogue ?"));
        click("confirmCancel");
        QTRY_VERIFY(!m_window->isOpen("deleteDialog"));
        // A request sent by the cancelled dialog would have reached the peer by the time this
        // returns, so the count of 0 is not merely read too early.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf("catalogue.delete"), 0);

        clickIn("catalogueCard_c1", "deleteButton");
        QTRY_VERIFY(m_window->isOpen("deleteDialog"));
        // Changed before the confirmation, so that a reload following the deletion finds the empty
        // list and not c1 again.
        m_link->peer.replyOk("catalogue.list", Json::array());
        click("confirmDelete");
        QTRY_VERIFY(!m_window->isOpen("deleteDialog"));
        // Searching from frame 0 is enough, as the count above showed that no deletion had been
        // sent before.
        QCOMPARE_JSON(sentItem("catalogue.delete", 0), quotedJson("{'id':'c1'}"));
        QTRY_VERIFY(shown("emptyState"));
        QCOMPARE(QmlFind::item(find("emptyState"), "emptyTitle")->property("text").toString(),
                 QStringLiteral("Votre catalogue est vide."));
        // With no items, the empty state's own button is the one to add with.
        QVERIFY(!shown("addButton"));

        // The empty state's button opens a new item's dialog.
        QVERIFY(
            QMetaObject::invokeMethod(QmlFind::item(find("emptyState"), "emptyAction"), "clicked"));
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(dialogTitle(), QStringLiteral("Ajouter au catalogue"));
    }

    // Prices and rates are read the French way or not; what does not read
    // is refused in the dialog rather than sent as 0 € or 20 %.
    void addingChecksTheFields()
    {
        openScreen();
        click("addButton");
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(dialogTitle(), QStringLiteral("Ajouter au catalogue"));
        // A new item starts with a rate, a unit and the first type already filled in, so the next
        // step has to clear them to get the "Requis" messages.
        QCOMPARE(text("tvaField"), QStringLiteral("20.0"));
        QCOMPARE(text("uniteField"), QStringLiteral("forfait"));
        QCOMPARE(find("typePicker")->property("currentIndex").toInt(), 0);

        // Taken before the refused saves as well. The count of 0 checked further down ensures that
        // the first catalogue.add after this point is the accepted one.
        const int from = m_link->peer.frames().size();
        fill(QString(), QString(), QString(), QString());
        click("saveButton");
        QCOMPARE(text("nomFieldHelp"), QStringLiteral("Requis"));
        QCOMPARE(text("prixFieldHelp"), QStringLiteral("Requis"));
        QCOMPARE(text("uniteFieldHelp"), QStringLiteral("Requis"));
        QCOMPARE(text("tvaFieldHelp"), QStringLiteral("Requis"));
        // The description is optional: left empty, it gets no message.
        QVERIFY(!shown("descriptionFieldHelp"));

        fill(QStringLiteral("Béton"), QStringLiteral("abc"), QStringLiteral("m3"),
             QStringLiteral("x"));
        click("saveButton");
        // Each save checks the fields anew: the name's message goes away once it is filled, while
        // the price and the rate pass from "Requis" to "Nombre invalide".
        QVERIFY(!shown("nomFieldHelp"));
        QCOMPARE(text("prixFieldHelp"), QStringLiteral("Nombre invalide"));
        QCOMPARE(text("tvaFieldHelp"), QStringLiteral("Nombre invalide"));
        // A currency sign is not stripped from the price, and a rate made of spaces counts as an
        // invalid number, not as a missing one.
        fill(QStringLiteral("Béton"), QStringLiteral("12,5 €"), QStringLiteral("m3"),
             QStringLiteral("   "));
        click("saveButton");
        QCOMPARE(text("prixFieldHelp"), QStringLiteral("Nombre invalide"));
        QCOMPARE(text("tvaFieldHelp"), QStringLiteral("Nombre invalide"));
        // Makes sure that a request sent by one of the three refused saves would be counted.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf("catalogue.add"), 0);
        QVERIFY(dialogOpen());

        // Texts untrimmed, numbers the French way, the type chosen.
        find("typePicker")->setProperty("currentIndex", 1);
        // "1 234,5" must be sent as the number 1234.5 and "5,5" as 5.5. Index 1 of the picker is
        // 'vente', and the description, never touched, goes out as null.
        fill(QStringLiteral(" Béton prêt "), QStringLiteral("1 234,5"), QStringLiteral("m3"),
             QStringLiteral("5,5"));
        click("saveButton");
        QCOMPARE_JSON(sentItem("catalogue.add", from),
                      quotedJson("{'item':{'type_prestation':'vente','nom':' Béton prêt ',"
                                 "'description':null,'prix_unitaire_ht':1234.5,'tva_taux':5.5,"
                                 "'unite':'m3'}}"));
        QTRY_VERIFY(!dialogOpen());
    }

    void editingCanClearTheDescription()
    {
        openScreen();
        clickIn("catalogueCard_c2", "editButton");
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(dialogTitle(), QStringLiteral("Modifier la prestation"));
        QCOMPARE(text("nomField"), QStringLiteral("Isolation des combles"));
        QCOMPARE(text("descriptionField"), QStringLiteral("Laine soufflée"));
        // The field shows one decimal where the card shows two: 150 reads 150.0 here and 150.00 in
        // the list.
        QCOMPARE(text("prixField"), QStringLiteral("150.0"));
        QCOMPARE(text("tvaField"), QStringLiteral("5.5"));
        QCOMPARE(text("uniteField"), QStringLiteral("m2"));
        // The missing type of c2 selects the first entry, and the save below then writes 'service'
        // explicitly.
        QCOMPARE(find("typePicker")->property("currentIndex").toInt(), 0);

        const int from = m_link->peer.frames().size();
        // Once emptied, an existing description is sent as '', unlike the null of a new item whose
        // description was left alone.
        type("descriptionField", QString());
        type("prixField", QStringLiteral("12,5"));
        click("saveButton");
        // The whole item is sent, with the unchanged name, rate and unit, not just the two fields
        // that were edited.
        QCOMPARE_JSON(sentItem("catalogue.update", from),
                      quotedJson("{'id':'c2','item':{'type_prestation':'service',"
                                 "'nom':'Isolation des combles','description':'',"
                                 "'prix_unitaire_ht':12.5,'tva_taux':5.5,'unite':'m2'}}"));
        QTRY_VERIFY(!dialogOpen());
    }

    // A refused save keeps the dialog and its values, and says why.
    void refusedSavesSayWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("daemon error") << "error"
                                      << "Erreur : Exception: Catalogue plein";
        // A reply that says neither success nor error must count as a failure, with a general text
        // in place of the daemon's.
        QTest::newRow("neither success nor error") << "nostatus"
                                                   << "Erreur : Erreur inconnue";
        QTest::newRow("offline") << "offline"
                                 << "Erreur : Daemon non connecté";
    }

    void refusedSavesSayWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        openScreen();
        click("addButton");
        QTRY_VERIFY(dialogOpen());
        // The failure is set up only now because openScreen() needs a working link and a finished
        // load; disconnecting earlier would stop the test there.
        if (kind == u"error")
            m_link->peer.replyError("catalogue.add", QStringLiteral("Catalogue plein"));
        else if (kind == u"nostatus")
            m_link->peer.replyWithoutStatus("catalogue.add");
        else
            m_link->daemon().disconnect();
        // Values that pass the dialog's own checks, so the refusal can only come from the request.
        fill(QStringLiteral("Ramonage"), QStringLiteral("75"), QStringLiteral("forfait"),
             QStringLiteral("10"));
        click("saveButton");
        QTRY_COMPARE(snack(), message);
        QCOMPARE(m_window->findObject("snackBar")->property("tone").toString(),
                 QStringLiteral("error"));
        // In the screen's own red, not the theme's.
        QCOMPARE(surfaceOf(m_window->findObject("snackBar")),
                 Theme::instance().catalogueScheme()->error());
        QVERIFY(dialogOpen());
        QCOMPARE(text("nomField"), QStringLiteral("Ramonage"));
        // The button, disabled while a save runs, must come back so that the user can try again.
        QVERIFY(find("saveButton")->isEnabled());
    }

    // The catalogue keeps its own dark look under either theme of the
    // application, in its dialogs too; the rest of the window follows the theme.
    void keepsItsDarkLookUnderEitherTheme_data()
    {
        QTest::addColumn<ThemeProvider::Mode>("mode");
        QTest::newRow("light") << ThemeProvider::Light;
        QTest::newRow("dark") << ThemeProvider::Dark;
    }

    void keepsItsDarkLookUnderEitherTheme()
    {
        QFETCH(ThemeProvider::Mode, mode);
        const bool dark = mode == ThemeProvider::Dark;
        HolderRegistry::instance().theme().setMode(mode);
        Theme& theme = Theme::instance();
        QTRY_COMPARE(theme.dark(), dark);
        // Once the theme's fade is over.
        const ColorScheme roles = ColorScheme::tonalSpot(ColorScheme::appSeed, dark);
        // The expected colour is computed apart from the theme, from the same seed and mode, so
        // the wait ends on the final colour. Colours read during the fade would make the
        // comparisons below fail.
        QTRY_COMPARE(theme.surface(), QColor::fromRgba(roles.color(ColorScheme::Role::Surface)));
        // Does not go through openScreen(), because the same window must also hold kit controls
        // outside the screen for the comparison at the end.
        m_window = std::make_unique<QmlWindow>(R"(
            import QtQuick
            import Quorval
            Item {
                CatalogueScreen { anchors.fill: parent }
                FilledButton { objectName: "outsideButton"; text: "Hors catalogue" }
                Card { objectName: "outsideCard" }
                Label { objectName: "outsideLabel"; text: "Hors catalogue" }
            })",
                                               900, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY(find("catalogueCard_c1")->isVisible());

        // Written out rather than read from catalogueScheme(), so a change to that scheme shows up
        // here. The form is the one that name(QColor::HexArgb) gives.
        const QString page = QStringLiteral("#ff0f0f1a");
        const QString container = QStringLiteral("#ff1e1e2e");
        const QString filled = QStringLiteral("#ff6b48ff");
        const QString white = QStringLiteral("#ffffffff");
        QCOMPARE(colourOf(find("catalogueScreen")), page);
        QCOMPARE(surfaceOf(find("catalogueCard_c1")).name(QColor::HexArgb), container);
        QCOMPARE(colourOf(shownIn("catalogueCard_c1", "itemName")), white);
        QCOMPARE(colourOf(find("appBarTitle")), white);
        QCOMPARE(surfaceOf(find("addButton")).name(QColor::HexArgb), filled);
        QCOMPARE(colourOf(shownIn("catalogueCard_c1", "deleteButton"), "contentColor"),
                 QStringLiteral("#ffef5350"));
        // A tooltip pops up over the window, in the look of its button.
        QQuickItem* refresh = qobject_cast<QQuickItem*>(find("refreshButton"));
        QVERIFY(refresh);
        // The first move puts the pointer in a corner and the second brings it over the button, so
        // a real change of position triggers the hover. mapToScene() turns the button's own (20,
        // 20) into window coordinates.
        QTest::mouseMove(refresh->window(), QPoint(1, 1));
        QTest::mouseMove(refresh->window(), refresh->mapToScene(QPointF(20, 20)).toPoint());
        QTRY_VERIFY(refresh->property("hovered").toBool());
        // A tooltip is a popup, a plain QObject and not a visual item, so it is looked for among
        // the button's object children.
        const QList<QObject*> tips = refresh->findChildren<QObject*>();
        const auto tip = std::find_if(tips.begin(), tips.end(),
                                      [](QObject* o) { return o->inherits("QQuickToolTip"); });
        QVERIFY(tip != tips.end());
        // Compares pointers: the tooltip must use the catalogue's scheme object itself, not merely
        // similar colours.
        QCOMPARE((*tip)->property("scheme").value<QObject*>(), theme.catalogueScheme());

        click("addButton");
        QTRY_VERIFY(dialogOpen());
        QCOMPARE(surfaceOf(m_window->findObject("catalogueItemDialog")).name(QColor::HexArgb),
                 container);
        QCOMPARE(surfaceOf(find("saveButton")).name(QColor::HexArgb), filled);
        QCOMPARE(colourOf(find("saveButton"), "shownContent"), white);
        QCOMPARE(colourOf(find("nomFieldInput")), white);
        click("cancelButton");
        QTRY_VERIFY(!dialogOpen());

        clickIn("catalogueCard_c1", "deleteButton");
        QTRY_VERIFY(m_window->isOpen("deleteDialog"));
        QCOMPARE(surfaceOf(m_window->findObject("deleteDialog")).name(QColor::HexArgb), container);
        click("confirmCancel");
        QTRY_VERIFY(!m_window->isOpen("deleteDialog"));

        // Outside the catalogue, the kit keeps the application's theme.
        QCOMPARE(surfaceOf(find("outsideButton")), theme.primary());
        // If both schemes had the same filled colour, the check above could not tell them apart.
        QVERIFY(theme.primary().name(QColor::HexArgb) != filled);
        QCOMPARE(surfaceOf(find("outsideCard")), theme.surfaceContainerHighest());
        QCOMPARE(find("outsideLabel")->property("color").value<QColor>(), theme.onSurface());
    }

    // Closing the dialog while its save runs drops the outcome.
    void cancellingWhileSaving()
    {
        openScreen();
        click("addButton");
        QTRY_VERIFY(dialogOpen());
        HeldRequests adds;
        // Keeps the reply back, so the dialog can be closed between the request and its outcome.
        adds.install(m_link->peer, "catalogue.add");
        fill(QStringLiteral("Ramonage"), QStringLiteral("75"), QStringLiteral("forfait"),
             QStringLiteral("10"));
        click("saveButton");
        QTRY_COMPARE(adds.requests.size(), 1);
        // While the save runs, the button is disabled and loses its label, which prevents a second
        // request for the same item.
        QVERIFY(!find("saveButton")->isEnabled());
        QCOMPARE(text("saveButton"), QString());
        click("cancelButton");
        QTRY_VERIFY(!dialogOpen());
        // With the dialog still open, a refusal puts its text in the snack bar, as
        // refusedSavesSayWhy() checks. An empty snack bar here therefore comes from the closing.
        m_link->peer.answer(adds.requests[0],
                            DaemonPeer::errorReply(adds.requests[0], QStringLiteral("Refusé")));
        QTRY_VERIFY(!HolderRegistry::instance().catalogue().isLoading());
        QCOMPARE(snack(), QString());
    }
};

QUORVAL_TEST_MAIN(TestCatalogueScreen)
#include "test_catalogue_screen.moc"
