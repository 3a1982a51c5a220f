/*
 * Loads a small inline QML object against a holder whose daemon replies are canned, then reads its
 * properties back from C++. The list reply fills the bindings through the event loop; after that,
 * act() starts a duplicate that succeeds and a delete that is refused. Replies are set before the
 * QML is created, and the QML object is destroyed before the holders are torn down.
 */
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "ui/theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported by name, or `import Quorval` below would not
// resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// What the screens read from QML: the holder's lists and views, the
// document values with their derived properties, the formats, and the
// operations continued with .then().
class TestDevisQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screensReadDocumentsAndRunOperations()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // One day before the real current time, so the sent invoice is overdue whenever the test
        // runs.
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 86400;
        Json invoice{
            {"id", "f1"},          {"numero", "F-2026-001"},         {"type_doc", "facture"},
            {"status", "envoyée"}, {"client_email", "a@exemple.fr"}, {"echeance_unix", past}};
        // No VAT rate is given, so the expected amounts rest on the default: 2 × 617.25 = 1234.50,
        // VAT at 20 % = 246.90, total 1481.40.
        invoice["lignes"] = Json::array(
            {Json{{"designation", "Pose"}, {"quantite", 2}, {"prix_unitaire_ht", 617.25}}});
        // Has neither due date nor contact; QML must see both as null, since the strict === would
        // fail on undefined.
        Json quote{{"id", "d1"}, {"numero", "D-2026-001"}, {"status", "accepté"}};
        Json documents = Json::array({invoice, quote});
        f.peer.replyOk("devis.list", Json{{"documents", documents}});
        f.peer.replyOk("devis.duplicate", Json{{"id", "d2"}, {"numero", "D-2026-002"}});
        f.peer.replyError("devis.delete", QStringLiteral("Refusé"));

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorval
            QtObject {
                readonly property var docs: DevisProvider.documents
                readonly property var invoice: docs.length > 0 ? docs[0] : null
                readonly property string numero: invoice ? invoice.numero : ""
                readonly property string total: invoice ? Formats.moneyFr(invoice.totalTtc) : ""
                readonly property string plain: invoice ? Formats.moneyPlain(invoice.lignes[0].montantTva) : ""
                readonly property string firstLine: invoice ? invoice.lignes[0].designation : ""
                readonly property bool overdue: invoice ? invoice.isOverdue : false
                readonly property bool locked: invoice ? invoice.isLocked : false
                readonly property bool quoteHasNoDueDate: docs.length > 1 && docs[1].echeance === null
                                                          && docs[1].contactId === null
                readonly property color quoteColour: docs.length > 1 ? Theme[docs[1].statusColorRole] : "transparent"
                readonly property int badge: DevisProvider.facturesEnRetardAvecEmail.length
                readonly property int quotes: DevisProvider.devis.length
                property var copy: undefined
                property var deleted: undefined
                function act() {
                    DevisProvider.duplicateDocumentAsync("d1").then(d => copy = d)
                    DevisProvider.deleteDocumentAsync("f1").then(ok => deleted = ok)
                }
            }
        )",
                          QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        // The list arrives asynchronously, so this one waits; the checks after it derive from the
        // same list and can compare at once.
        QTRY_COMPARE(root->property("numero").toString(), QStringLiteral("F-2026-001"));
        QCOMPARE(root->property("total").toString(), QStringLiteral("1\u202F481,40\u00A0€"));
        QCOMPARE(root->property("plain").toString(), QStringLiteral("246.90 €"));
        QCOMPARE(root->property("firstLine").toString(), QStringLiteral("Pose"));
        QVERIFY(root->property("overdue").toBool());
        QVERIFY(root->property("locked").toBool());
        QVERIFY(root->property("quoteHasNoDueDate").toBool());
        // The role is a property name looked up on Theme, here for an accepted quote.
        QCOMPARE(root->property("quoteColour").value<QColor>(), Theme::instance().tertiary());
        QCOMPARE(root->property("badge").toInt(), 1);
        QCOMPARE(root->property("quotes").toInt(), 1);

        QMetaObject::invokeMethod(root.get(), "act");
        // Both properties start undefined, which reads as an invalid QVariant; a false result is
        // valid, so the refused delete also ends the wait.
        QTRY_VERIFY(root->property("copy").isValid() && root->property("deleted").isValid());
        QCOMPARE(root->property("copy").value<DevisDocument>().numero(),
                 QStringLiteral("D-2026-002"));
        // A refusal still reaches .then(), as false, and its message stays in the holder's error.
        QCOMPARE(root->property("deleted").toBool(), false);
        QCOMPARE(HolderRegistry::instance().devis().error().value_or(QString()),
                 QStringLiteral("Refusé"));
        root.reset();
        HolderRegistry::instance().tearDown();
    }
};

QUORVAL_TEST_MAIN(TestDevisQml)
#include "test_devis_qml.moc"
