// The component kit offscreen: every component builds without a warning,
// the theme follows the chosen mode, icons take their colour, and the
// interactive components answer the mouse and the keyboard.

#include "core/platform/preferences.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "qml_window.h"
#include "support/test_main.h"
#include "ui/calendar_month.h"
#include "ui/screens/agents/centred_flow.h"
#include "ui/icon.h"
#include "ui/screens/agents/rounded_image.h"
#include "ui/theme.h"
#include "ui/widgets/chart_data.h"

#include <QBuffer>
#include <QPainter>
#include <QFontMetricsF>
#include <QPalette>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module needs its plugin imported by name, or "import Quorval" would not
// find its types in this program.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

class TestKit : public QObject {
    Q_OBJECT
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    // Runs before each test and each data row. The new preferences come first, so that the
    // providers made after the teardown read them and not those of the previous test.
    void init()
    {
        m_prefs = std::make_unique<TempPreferences>();
        HolderRegistry::instance().tearDown();
    }
    void cleanup()
    {
        // A test here sets a dark application palette; a default one takes it away again, so that
        // later tests do not start on a dark desktop.
        QGuiApplication::setPalette(QPalette());
        // The providers go before the preferences they save to.
        HolderRegistry::instance().tearDown();
        m_prefs.reset();
    }

    void everyComponentBuilds()
    {
        // The options vary between the components so that disabled, checked, error, badge and
        // busy-looking states are built too. The snack bar is shown on completion, which also runs
        // its opening code.
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                Column {
                    FilledButton { text: "Filled"; iconName: "add" }
                    TonalButton { text: "Tonal" }
                    OutlinedButton { text: "Outlined"; enabled: false }
                    TextButton { text: "Text" }
                    IconButton { iconName: "close"; text: "Fermer"; kind: "tonal" }
                    Card { kind: "elevated"; Label { text: "Carte" } }
                    Card { kind: "outlined" }
                    Chip { text: "Filtre"; checkable: true; checked: true }
                    OutlinedTextField { label: "E-mail"; errorText: "Invalide" }
                    SegmentedButton { model: ["Clair", "Système", "Sombre"] }
                    Switch { text: "Thème sombre"; checked: true }
                    Checkbox { text: "Accepter"; checked: true }
                    LinearProgress { indeterminate: true }
                    CircularProgress {}
                    ListTile { text: "Titre"; subtitle: "Détail"; iconName: "info" }
                    TopAppBar { title: "Titre"; showBack: true }
                    Divider {}
                    NavigationBar {
                        width: 400
                        NavigationBarItem { index: 0; text: "Accueil"; iconName: "home"; badge: "3"; badgeVisible: true }
                        NavigationBarItem { index: 1; text: "Fichiers"; iconName: "folder" }
                    }
                }
                SnackBar { id: snack }
                Dialog { title: "Titre"; Label { text: "Corps" } }
                BottomSheet { Label { text: "Feuille" } }
                Component.onCompleted: snack.show("Bonjour")
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
    }

    void chartsDrawTheirData()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Column {
                width: 400
                BarChart { objectName: "bars"; width: 400; colors: ["green", "red"] }
                LineChart { objectName: "lines"; width: 400; colors: ["green", "red"] }
                ShareBars { objectName: "shares"; width: 400 }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        // The second series has two values for three labels, so its last bar has nothing to show.
        const QVariant chart = QVariant::fromValue(ChartData::of(
            {"a", "b", "c"}, {{QStringLiteral("in"), {10, 0, 5}}, {QStringLiteral("out"), {2, 4}}},
            [](qreal v) { return QString::number(v); }));
        // The data is set after the scene is built, so the charts have to react to a change and
        // not only to their initial values.
        w.need(QStringLiteral("bars"))->setProperty("chart", chart);
        w.need(QStringLiteral("lines"))->setProperty("chart", chart);
        // The shares are parts of 60: 50 is 83.3 % and 10 is 16.7 %. The text shown is the rounded
        // one handed in with the row.
        w.need(QStringLiteral("shares"))
            ->setProperty("rows", QVariantList{QVariant::fromValue(ShareRow("loyer", "50 €", 83.3, "83%")),
                                               QVariant::fromValue(ShareRow("banque", "10 €", 16.7, "17%"))});
        // The plot is 140 high (160 less the labels); the scale's top is 1.2 × 10.
        QQuickItem* bars = w.need(QStringLiteral("bars"));
        // Bars are named by series, then by point. The first is 10 / 12 × 140 = 116.7, rounded to
        // 117, and the one below is 4 / 12 × 140 = 46.7, rounded to 47. The heights are retried
        // because they may settle only after some frames.
        QTRY_COMPARE(qRound(QmlWindow::findIn(bars, QStringLiteral("bar0_0"))->height()), 117);
        QTRY_COMPARE(qRound(QmlWindow::findIn(bars, QStringLiteral("bar1_1"))->height()), 47);
        QCOMPARE(QmlWindow::findIn(bars, QStringLiteral("bar1_2"))->height(), 0.0); // a missing value
        QVERIFY(QmlWindow::findIn(w.need(QStringLiteral("lines")), QStringLiteral("line1")));
        QQuickItem* shares = w.need(QStringLiteral("shares"));
        QCOMPARE(QmlWindow::findIn(shares, QStringLiteral("shareRow1"))
                     ->findChild<QQuickItem*>(QStringLiteral("sharePercent"))
                     ->property("text")
                     .toString(),
                 QStringLiteral("17%"));
    }

    void themeStartsWithTheStoredMode()
    {
        // Written before the window exists, so that the theme finds it when it starts. Light is
        // used because dark is the default and would pass even if the stored text were ignored.
        Preferences::instance().setString("theme_mode", "light");
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Rectangle { color: Theme.surface })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QVERIFY(!Theme::instance().dark());
        // The first comparison shows that QML and C++ see the same theme; the next one pins the
        // actual colour, which two equally wrong values would not match.
        QCOMPARE(w.root()->property("color").value<QColor>(), Theme::instance().surface());
        QCOMPARE(Theme::instance().surface().name(), QStringLiteral("#fbf8ff"));
    }

    void themeFollowsTheChosenMode()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Rectangle { objectName: "page"; color: Theme.primary })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        auto* page = w.root();
        QCOMPARE(page->property("color").value<QColor>().name(),
                 QStringLiteral("#bcc2ff")); // dark by default

        // The provider comes from the registry, as it is the registry's own one that the theme
        // follows; a separately made provider would change nothing on the page.
        ThemeProvider& provider = HolderRegistry::instance().theme();
        provider.setMode(ThemeProvider::Light);
        QTRY_COMPARE(page->property("color").value<QColor>().name(), QStringLiteral("#535a92"));
        QVERIFY(!Theme::instance().dark());

        // "system" follows the desktop's palette, also when it changes.
        provider.setMode(ThemeProvider::System);
        // The test has set no dark palette so far, so following the desktop leaves the theme
        // light.
        QVERIFY(!Theme::instance().dark());
        QPalette darkDesktop;
        // Only the window colour is changed, so that is the role from which the theme has to
        // recognise a dark desktop.
        darkDesktop.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
        QGuiApplication::setPalette(darkDesktop);
        // Retried, since the palette change may reach the theme only through the event loop.
        QTRY_VERIFY(Theme::instance().dark());
        QTRY_COMPARE(page->property("color").value<QColor>().name(), QStringLiteral("#bcc2ff"));
    }

    void iconTakesItsColourAndStyle()
    {
        const QImage filled = Icon::render("home", true, QColor("#ff0000"), 48);
        const QImage outlined = Icon::render("home", false, QColor("#ff0000"), 48);
        QVERIFY(!filled.isNull() && !outlined.isNull());
        int filledInk = 0, outlinedInk = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QColor c = filled.pixelColor(x, y);
                // Edge pixels are partly transparent and their colour is subject to rounding, so
                // only fully opaque ones are counted and compared.
                if (c.alpha() == 255) {
                    ++filledInk;
                    QCOMPARE(c.rgb(), QColor("#ff0000").rgb());
                }
                outlinedInk += outlined.pixelColor(x, y).alpha() == 255;
            }
        // The image has 48 × 48 = 2304 pixels. The limits are wide enough for small changes of the
        // shape, yet an empty image fails them.
        QVERIFY(filledInk > 300);
        // An outline covers less than the filled shape, so equal counts would mean that the style
        // was ignored.
        QVERIFY(outlinedInk > 50 && outlinedInk < filledInk);
        // An unknown name gives a null image, not a placeholder.
        QVERIFY(Icon::render("no_such_icon", true, Qt::red, 24).isNull());
    }

    // The item paints the shared shape in its colour, and a new colour
    // repaints it: what it shows is the icon rendered over its background.
    void iconItemShowsItsShapeInItsColour()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Rectangle {
                color: "white"
                Icon { objectName: "icon"; name: "home"; color: "red"; size: 48 }
            }
        )");
        QVERIFY(w.ok());
        QQuickItem* icon = w.need(QStringLiteral("icon"));
        // Gives an empty text when the pictures match and otherwise says what differs, so that a
        // failed comparison prints the pixel or the count.
        const auto compareWithRender = [&](const QColor& colour) {
            QImage expected(48, 48, QImage::Format_ARGB32_Premultiplied);
            expected.fill(Qt::white);
            // The temporary painter ends with this statement, so the expected image is complete
            // before its pixels are read.
            QPainter(&expected).drawImage(0, 0, Icon::render("home", true, colour, 48));
            // The icon sits at the origin of the window, so the top left 48 × 48 pixels are the
            // whole of it.
            const QImage shown = w.window().grabWindow().copy(0, 0, 48, 48);
            int ink = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
                    const int worst = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b))});
                    // A difference of 2 per channel is let through, since two ways of blending the
                    // same edge may round differently.
                    if (worst > 2)
                        return QStringLiteral("pixel %1,%2: %3 instead of %4")
                            .arg(x).arg(y).arg(QColor(a).name(), QColor(b).name());
                    ink += b == colour.rgb();
                }
            // Without a count of full-colour pixels, two blank white pictures would agree. The
            // count is taken from the expected image, which the shown one has matched by this
            // point.
            return ink > 300 ? QString() : QStringLiteral("only %1 pixels of ink").arg(ink);
        };
        QCOMPARE(compareWithRender(QColor("#ff0000")), QString());
        icon->setProperty("color", QColor("#0000ff"));
        // Each retry grabs the window again, which gives the item time to repaint in the new
        // colour.
        QTRY_COMPARE(compareWithRender(QColor("#0000ff")), QString());
    }

    void buttonsAnswerMouseAndKeyboardNotWhenDisabled()
    {
        // The buttons add 1, 100 and 10, so the sum tells which ones answered: 11 at the end is
        // the first and the third, while a click taken by the disabled one would add 100.
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                property int clicks: 0
                Column {
                    FilledButton { objectName: "first"; text: "Un"; onClicked: clicks += 1 }
                    FilledButton { objectName: "off"; text: "Deux"; enabled: false; onClicked: clicks += 100 }
                    TonalButton { objectName: "third"; text: "Trois"; onClicked: clicks += 10 }
                }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        w.click(w.find("first"));
        QCOMPARE(w.root()->property("clicks").toInt(), 1);
        w.click(w.find("off"));
        QCOMPARE(w.root()->property("clicks").toInt(), 1);

        // Tab moves the focus past the disabled button; Space presses.
        w.find("first")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&w.window(), Qt::Key_Tab);
        QVERIFY(w.find("third")->hasActiveFocus());
        // Controls report visual focus only when the focus came from the keyboard, so this also
        // checks that Tab was the way in.
        QVERIFY(w.find("third")->property("visualFocus").toBool());
        QTest::keyClick(&w.window(), Qt::Key_Space);
        QCOMPARE(w.root()->property("clicks").toInt(), 11);
    }

    // A button's progress indicator is made while it is busy, in place of
    // its icon, and goes when it is no longer.
    void busyButtonShowsItsIndicatorOnlyWhileBusy()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                FilledButton { objectName: "button"; text: "Envoyer"; iconName: "send" }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QQuickItem* button = w.find("button");
        // Looks the indicator up anew each time, because it is created and destroyed during the
        // test and a kept pointer would be left dangling.
        const auto indicator = [button]() -> QQuickItem* {
            return button->findChild<QQuickItem*>(QStringLiteral("busyIndicator"));
        };
        QVERIFY(!indicator());
        // Measured before the button is busy, to show below that its width does not jump when the
        // indicator appears.
        const qreal idleWidth = button->implicitWidth();
        button->setProperty("busy", true);
        QTRY_VERIFY(indicator() && indicator()->isVisible());
        QCOMPARE(button->implicitWidth(), idleWidth); // the indicator takes the icon's place
        button->setProperty("busy", false);
        // The object itself must be gone; a hidden indicator would still be found and fail here.
        QTRY_VERIFY(!indicator());
    }

    // A chip's tooltip is made when the pointer first rests on it (a list of
    // chips carries no popup until then), and hides when it leaves.
    void chipTooltipComesWithTheHover()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                Chip { objectName: "chip"; x: 100; y: 100; text: "devis.pdf"; toolTip: "Voir dans Fichiers" }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QQuickItem* chip = w.find("chip");
        // The tooltip's C++ type is not public, so it is recognised by its class name among the
        // chip's children.
        const auto tip = [chip]() -> QObject* {
            for (QObject* o : chip->findChildren<QObject*>())
                if (o->inherits("QQuickToolTip"))
                    return o;
            return nullptr;
        };
        // Starts the pointer well away from the chip, so that the later move is one that enters
        // it.
        QTest::mouseMove(&w.window(), QPoint(300, 300));
        QVERIFY(!tip());
        QTest::mouseMove(&w.window(), chip->mapToScene(QPointF(10, 10)).toPoint());
        QTRY_VERIFY(tip() && tip()->property("visible").toBool());
        QCOMPARE(tip()->property("text").toString(), QStringLiteral("Voir dans Fichiers"));
        QTest::mouseMove(&w.window(), QPoint(300, 300));
        // The tooltip may stay as an object once it has been made; only its visibility has to end.
        QTRY_VERIFY(!tip()->property("visible").toBool());
    }

    void checkboxTogglesByMouseAndSpaceNotWhenDisabled()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Column {
                Checkbox { objectName: "terms" }
                Checkbox { objectName: "off"; enabled: false }
                Checkbox { objectName: "labelled"; text: "Se souvenir de moi" }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        // This box goes through both directions: the click checks it, and Space further down
        // unchecks it.
        auto* box = w.find("terms");
        w.click(box);
        QVERIFY(box->property("checked").toBool());
        w.click(w.find("off"));
        QVERIFY(!w.find("off")->property("checked").toBool());

        // Tab skips the disabled box; Space toggles and shows the focus ring.
        box->forceActiveFocus(Qt::TabFocusReason);
        // The box has been checked by the mouse, so Space must now clear it.
        QTest::keyClick(&w.window(), Qt::Key_Space);
        QVERIFY(!box->property("checked").toBool());
        QTest::keyClick(&w.window(), Qt::Key_Tab);
        auto* labelled = w.find("labelled");
        QVERIFY(labelled->hasActiveFocus());
        // Shows that the focus came by keyboard, the state in which the ring is drawn.
        QVERIFY(labelled->property("visualFocus").toBool());
        QTest::keyClick(&w.window(), Qt::Key_Space);
        QVERIFY(labelled->property("checked").toBool());
        // The label makes room for its text beside the box.
        QVERIFY(labelled->width() > box->width() + 100);
    }

    void snackBarClosesAfterItsDurationAndRunsItsAction()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                property int actions: 0
                SnackBar { objectName: "snack"; onAction: actions += 1 }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QObject* snack = w.findObject("snack");
        // The arguments are the text, the label of the action and the duration in milliseconds.
        // The empty label asks for a bar without an action.
        QMetaObject::invokeMethod(snack, "show", Q_ARG(QVariant, "Enregistré"),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, 4000));
        QTRY_VERIFY(snack->property("visible").toBool());
        QVERIFY(snack->property("height").toReal() >= 48);
        QTRY_VERIFY(!snack->property("visible").toBool()); // 4 s through the timing hook

        // The duration is made very long, so that the bar's closing further down comes from the
        // click on its action and not from the timer.
        QMetaObject::invokeMethod(snack, "show", Q_ARG(QVariant, "Supprimé"),
                                  Q_ARG(QVariant, "Annuler"), Q_ARG(QVariant, 1000000));
        // Waits until the bar is fully opaque, so that the click does not land during its opening.
        QTRY_VERIFY(snack->property("opacity").toReal() == 1.0);
        auto* action = w.find("snackBarAction");
        QVERIFY(action && action->isVisible());
        w.click(action);
        // Exactly one report is expected: the action must neither be lost nor be sent again when
        // the bar closes.
        QCOMPARE(w.root()->property("actions").toInt(), 1);
        QTRY_VERIFY(!snack->property("visible").toBool());
    }

    void snackBarShowsItsTextAsItIs()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item { width: 600; height: 200; SnackBar { objectName: "snack" } })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        // A daemon message or a file name that looks like markup; 127.0.0.1:1
        // so that even drawn as markup its image could not leave the machine.
        const QString message = QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\"><b>Erreur</b>");
        QMetaObject::invokeMethod(w.findObject("snack"), "show", Q_ARG(QVariant, message),
                                  Q_ARG(QVariant, QString()), Q_ARG(QVariant, 1000000));
        QQuickItem* text = w.find(QStringLiteral("snackBarText"));
        // The item is looked up once, before the wait, so it has to exist already even if the bar
        // is not yet showing.
        QTRY_VERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), message);
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        // Laid out character for character, not as a picture and a bold word.
        const qreal natural = QFontMetricsF(text->property("font").value<QFont>()).horizontalAdvance(message);
        // Read as markup, the message would be only an image and the word "Erreur", far narrower
        // than the whole string. The tolerance of 2 covers rounding in the layout.
        QVERIFY2(qAbs(text->implicitWidth() - natural) < 2,
                 qPrintable(QStringLiteral("%1 wide for %2").arg(text->implicitWidth()).arg(natural)));
    }

    void textFieldPrefixStandsBeforeTheTextWhileTheLabelFloats()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            OutlinedTextField { objectName: "amount"; label: "Montant"; prefixText: "€ " })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        // The inner items are named after the field: "amount" gives "amountPrefix" and
        // "amountInput".
        QQuickItem* prefix = w.need(QStringLiteral("amountPrefix"));
        QQuickItem* input = w.need(QStringLiteral("amountInput"));
        // Empty and unfocused, the label sits where the prefix would.
        QCOMPARE(prefix->opacity(), 0.0);
        // Focus is given to the field itself, and the key typed next shows that the field passes
        // it on to its input.
        w.root()->forceActiveFocus();
        QTest::keyClick(&w.window(), '5');
        // Retried because the prefix may fade in rather than appear at once.
        QTRY_COMPARE(prefix->opacity(), 1.0);
        QCOMPARE(prefix->property("text").toString(), QStringLiteral("€ "));
        // The prefix keeps its space: "€ 5", not "€5".
        const QFontMetricsF metrics(prefix->property("font").value<QFont>());
        // The width is measured with the trailing space, less 1 for rounding; a prefix trimmed to
        // "€" would be too narrow.
        QVERIFY(prefix->width() >= metrics.horizontalAdvance(QStringLiteral("€ ")) - 1);
        // The input must begin at or after the right edge of the prefix, or the digits would be
        // drawn over it.
        QVERIFY(input->x() >= prefix->x() + prefix->width());
        QCOMPARE(w.root()->property("text").toString(), QStringLiteral("5")); // not part of the value
    }

    void textFieldShowsErrorInsteadOfSupportingText()
    {
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            OutlinedTextField { objectName: "mail"; label: "E-mail"; supportingText: "Votre adresse" })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        // One item serves for both the supporting text and the error, so its text and its colour
        // have to change together.
        auto* help = w.find("mailHelp");
        QCOMPARE(help->property("text").toString(), QStringLiteral("Votre adresse"));
        QCOMPARE(help->property("color").value<QColor>(), Theme::instance().onSurfaceVariant());
        // The supporting text is left set, which shows that the error takes precedence over it and
        // is not merely filling an empty place.
        w.root()->setProperty("errorText", QStringLiteral("Adresse invalide"));
        QCOMPARE(help->property("text").toString(), QStringLiteral("Adresse invalide"));
        QCOMPARE(help->property("color").value<QColor>(), Theme::instance().error());

        w.root()->forceActiveFocus();
        // The keys are sent one at a time, as typing would. The error is still set meanwhile and
        // must not keep the field from taking text.
        for (char c : QByteArray("a@b.fr"))
            QTest::keyClick(&w.window(), c);
        QCOMPARE(w.root()->property("text").toString(), QStringLiteral("a@b.fr"));
        QVERIFY(w.find("mailInput")->height() >= 16); // the typed text has room to show
    }

    void navigationBarAndSegmentsReportChoices()
    {
        // The chosen index starts at -1, so the first report cannot count as a repeat. The handler
        // compares before it stores: the first click on the files sets 1, and the second finds 1
        // again and counts it.
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Column {
                property int chosen: -1
                property int chosenAgain: 0
                NavigationBar {
                    objectName: "bar"
                    width: 400
                    currentIndex: 0
                    onActivated: (i) => { if (i === chosen) chosenAgain += 1; chosen = i }
                    NavigationBarItem { objectName: "home"; index: 0; text: "Accueil"; iconName: "home" }
                    NavigationBarItem { objectName: "files"; index: 1; text: "Fichiers"; iconName: "folder"; badge: "2"; badgeVisible: true }
                }
                SegmentedButton { objectName: "segments"; model: ["Clair", "Sombre"] }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        w.click(w.find("files"));
        QCOMPARE(w.root()->property("chosen").toInt(), 1);
        w.click(w.find("files")); // choosing the same tab again is reported too
        QCOMPARE(w.root()->property("chosenAgain").toInt(), 1);
        // The badges are named by the index of their item. The home item has one too, which stays
        // hidden because nothing asked for it to show.
        QVERIFY(w.find("navBadge1")->isVisible());
        QVERIFY(!w.find("navBadge0")->isVisible());

        w.click(w.find("segment1"));
        // The segments hold their own choice: a click alone moves the index, without a handler in
        // the scene.
        QCOMPARE(w.find("segments")->property("currentIndex").toInt(), 1);
    }
    void centredFlowCentresEachRow_data()
    {
        QTest::addColumn<QList<qreal>>("widths");
        QTest::addColumn<qreal>("available");
        QTest::addColumn<QList<QList<int>>>("rows");
        // Three widths of 100 and two gaps of 10 make exactly 320, so a row that fills the space
        // to the last unit still fits.
        QTest::newRow("all on one row")
            << QList<qreal>{100, 100, 100} << 320.0 << QList<QList<int>>{{0, 1, 2}};
        // The widths alone are 300 and would fit in 315; the gaps bring them to 320, so the third
        // moves down.
        QTest::newRow("the spacing tips it over")
            << QList<qreal>{100, 100, 100} << 315.0 << QList<QList<int>>{{0, 1}, {2}};
        // An item wider than the space is neither dropped nor shrunk. 50 + 10 + 400 does not fit,
        // so 400 starts a row, nothing can join it, and the last two share 110.
        QTest::newRow("one too wide stands alone")
            << QList<qreal>{50, 400, 50, 50} << 300.0 << QList<QList<int>>{{0}, {1}, {2, 3}};
        // No items give no rows at all, not a single empty row.
        QTest::newRow("nothing") << QList<qreal>{} << 300.0 << QList<QList<int>>{};
    }
    void centredFlowCentresEachRow()
    {
        QFETCH(QList<qreal>, widths);
        QFETCH(qreal, available);
        QFETCH(QList<QList<int>>, rows);
        // The last argument is the spacing, the 10 on which the sums of the rows above rest.
        QCOMPARE(CentredFlow::rowsFor(widths, available, 10), rows);
    }

    void centredFlowLaysOutItsChildren()
    {
        // The hidden box is larger than the flow in width and taller than its rows, so counting it
        // would show at once in the heights and positions below.
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Item {
                CentredFlow {
                    objectName: "flow"
                    width: 300
                    spacing: 10
                    Repeater {
                        model: [100, 100, 100, 40]
                        Rectangle { required property int index; required property int modelData
                                    objectName: "box" + index; width: modelData; height: 20 }
                    }
                    Rectangle { objectName: "hidden"; visible: false; width: 500; height: 90 }
                }
            })");
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QQuickItem* flow = w.need("flow");
        // Two rows of 20 and one gap of 10. Retried because the layout may follow only after the
        // children have been made.
        QTRY_COMPARE(flow->implicitHeight(), 50.0);
        // 100 + 10 + 100 on the first row, centred in 300; then 100 + 10 + 40.
        QCOMPARE(w.need("box0")->position(), QPointF(45, 0));
        QCOMPARE(w.need("box1")->position(), QPointF(155, 0));
        QCOMPARE(w.need("box2")->position(), QPointF(75, 30));
        QCOMPARE(w.need("box3")->position(), QPointF(185, 30));
        // The implicit width is that of the widest row, not the 300 the flow was given.
        QCOMPARE(flow->implicitWidth(), 210.0);
        // Narrower: a row each, every one centred.
        flow->setWidth(120);
        // At 120 even 100 + 10 + 40 no longer fits, which makes four rows: 4 × 20 + 3 × 10 = 110.
        QTRY_COMPARE(flow->implicitHeight(), 110.0);
        // The last box is centred at (120 - 40) / 2 = 40, below three rows of 20 and three gaps of
        // 10.
        QCOMPARE(w.need("box3")->position(), QPointF(40, 90));
    }

    void roundedImageCutsItsCorners_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("fillMode");
        QTest::addColumn<QPoint>("inside");
        // The inside point must be red and the outside one the blue behind. In the crop row,
        // fitting by mistake would scale 64 x 20 to 200 x 62.5 and leave the point (100, 1) blue.
        QTest::addColumn<QPoint>("outside");
        // A wide picture cropped to fill 200 x 112: only the corners show
        // what is behind.
        QTest::newRow("crop") << QSize(64, 20) << int(RoundedImage::Crop) << QPoint(100, 1)
                              << QPoint(0, 0);
        // A square one fitted: 112 x 112 in the middle, its own corners
        // rounded, the sides left bare.
        QTest::newRow("fit") << QSize(30, 30) << int(RoundedImage::Fit) << QPoint(100, 56)
                             << QPoint(44, 0);
        // The fitted square covers x from 44 to 156, so 60 lies in the picture and 20 in the bare
        // strip at its left. The row above uses 44 for the square's own corner.
        QTest::newRow("fit, beside it")
            << QSize(30, 30) << int(RoundedImage::Fit) << QPoint(60, 56) << QPoint(20, 56);
    }
    void roundedImageCutsItsCorners()
    {
        QFETCH(QSize, picture);
        QFETCH(int, fillMode);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        // The picture has no alpha channel, so the blue that shows at a corner comes from the
        // item's cutting and not from the source.
        QImage red(picture, QImage::Format_RGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        // Drawn by the scene graph these tests run on (the software one).
        QmlWindow w(R"(
            import QtQuick
            import Quorval
            Rectangle {
                color: "blue"
                RoundedImage { objectName: "picture"; width: 200; height: 112; radius: 8 }
            })",
                    200, 112);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QQuickItem* item = w.need("picture");
        item->setProperty("fillMode", fillMode);
        // The picture travels inside the address itself, so the test needs neither a file nor a
        // network.
        item->setProperty("source", QStringLiteral("data:image/png;base64,") +
                                        QString::fromLatin1(png.toBase64()));
        // The picture may be decoded after the source is set, so the item's own word is awaited
        // before anything is grabbed.
        QTRY_VERIFY(item->property("ready").toBool());
        QImage shot;
        // Being ready does not mean being drawn yet, so the window is grabbed again on each retry.
        // The last grab stays in the variable, and the outside point is read from that same frame.
        QTRY_VERIFY((shot = w.window().grabWindow()).pixelColor(inside) == QColor(Qt::red));
        QCOMPARE(shot.pixelColor(outside), QColor(Qt::blue));
    }

    void roundedImageReadsOnlyDataAddresses()
    {
        // "QUJD" is base64 for the three bytes "ABC", so the payload must come back decoded and
        // without its header.
        QCOMPARE(RoundedImage::dataOf(QStringLiteral("data:image/png;base64,QUJD")),
                 QByteArray("ABC"));
        // A web address gives no bytes, and neither does the data address below, which is not a
        // base64 image.
        QVERIFY(RoundedImage::dataOf(QStringLiteral("https://exemple.fr/a.png")).isEmpty());
        QVERIFY(RoundedImage::dataOf(QStringLiteral("data:text/plain,ABC")).isEmpty());
        // Bytes that are no picture give a null image, which a caller can test for.
        QVERIFY(RoundedImage::decode("pas une image", QSize(10, 10), RoundedImage::Crop).isNull());
    }

    // The picker opened on a day outside its range shows and picks the
    // nearest day of the range, whether the range was given before or
    // after the opening (a follow-up date older than yesterday).
    void datePickerKeepsItsDayInRange_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("rangeFirst");
        QTest::addColumn<QDate>("picked");
        // Both ends belong to the range, since the nearest day for a date outside it is the first
        // or the last day itself.
        const QDate first(2026, 3, 9), last(2029, 3, 8);
        QTest::newRow("before, range given first") << QDate(2025, 11, 2) << first << last << true << first;
        // Here the day is accepted while no range is known, so setting the range has to move a
        // selection that already exists.
        QTest::newRow("before, range given after") << QDate(2025, 11, 2) << first << last << false << first;
        QTest::newRow("after the last day") << QDate(2031, 1, 1) << first << last << false << last;
        QTest::newRow("inside") << QDate(2026, 6, 15) << first << last << false << QDate(2026, 6, 15);
    }
    void datePickerKeepsItsDayInRange()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, rangeFirst);
        QFETCH(QDate, picked);
        CalendarMonth month;
        // The bounds are set one after the other. A picker opened on 1 January 2031 is within the
        // first bound, so only the second can bring it back to 8 March 2029.
        const auto range = [&] {
            month.setMinimumDate(first);
            month.setMaximumDate(last);
        };
        if (rangeFirst)
            range();
        // The picker works in Unix times, so days are converted to their midnight here and again
        // for the comparison.
        month.openOn(CalendarMonth::midnightUnix(initial));
        if (!rangeFirst)
            range();
        QCOMPARE(month.selectedUnix(), CalendarMonth::midnightUnix(picked));
        // The page shown has to follow the corrected day: 2 November 2025 must end on March 2026.
        // The month's name is taken from the default locale, so the test does not depend on one
        // language.
        QCOMPARE(month.title(), QLocale().standaloneMonthName(picked.month()) + QLatin1Char(' ') +
                                    QString::number(picked.year()));
        int selected = 0;
        for (const QVariant& day : month.days()) {
            const QVariantMap d = day.toMap();
            if (d.value(QStringLiteral("selected")).toBool()) {
                ++selected;
                // A corrected selection must be a day that the user could have picked, not one
                // greyed out.
                QVERIFY(d.value(QStringLiteral("enabled")).toBool());
            }
        }
        // None would mean that the page shows a month without the selected day, and more than one
        // that a day is marked twice in the grid.
        QCOMPARE(selected, 1);
    }
};

QUORVAL_TEST_MAIN(TestKit)
#include "test_kit.moc"
