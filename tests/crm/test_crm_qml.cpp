/*
 * Checks the CRM provider from the QML side by compiling a small inline document, letting its
 * bindings read the provider, and comparing the resulting properties in C++. The fixture and its
 * records are set up before the engine, so the bindings find their data once the root object
 * exists. Writes go through the document's act() function, and their effect is checked both in the
 * bindings and in the registry's holder.
 */
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "crm_records.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "ui/theme.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/QQmlExtensionPlugin>

// Pulls a statically linked QML module into the test binary; without it the linker can drop the
// plugin and the import in the inline document fails.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// What the CRM screens read from QML: the holder's contacts and filtered
// model, the contact values with their labels, the status table, and the
// operations continued with .then().
class TestCrmQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screensReadContactsAndRunOperations()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        CrmRecords records;
        records.install(f.peer);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The bindings on the first contact fall back to an empty string or false while the list
        // is empty, so creation raises no type errors before contacts arrive.
        component.setData(R"(
            import QtQuick
            import Quorval
            QtObject {
                readonly property int shown: CrmProvider.filteredModel.count
                readonly property var first: CrmProvider.contacts.length > 0 ? CrmProvider.contacts[0] : null
                readonly property string name: first ? first.displayName : ""
                readonly property string followup: first ? first.followupLabel : ""
                readonly property string exchange: first ? first.interactions[0].kindLabel : ""
                readonly property string category: first ? first.categorieEmoji + " " + first.categorieLabel : ""
                readonly property bool noOverdue: first ? !first.isFollowupOverdue : false
                readonly property string partner: CrmStatus.label("partenaire")
                readonly property int options: CrmStatus.options.length
                readonly property color clientColour: CrmStatus.color("client", Theme.primary, Theme.outline)
                readonly property color inactiveColour: CrmStatus.color("inactif", Theme.primary, Theme.outline)
                readonly property var filter: CrmProvider.filterStatus
                readonly property bool unfiltered: CrmProvider.filterStatus === null
                property var created: undefined
                function act() {
                    CrmProvider.setStatusFilter("client")
                    CrmProvider.createContactAsync({ company: "Atelier Neuf", tags: ["bois"] })
                        .then(ok => created = ok)
                }
            }
        )",
                          QUrl(QStringLiteral("inline.qml")));
        // The caller owns the created object. Declared after the engine, it is also destroyed
        // before it when a failed check returns early.
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        // Waits with the event loop running; the plain comparisons below rely on the contacts
        // being there.
        QTRY_COMPARE(root->property("shown").toInt(), 9);
        QCOMPARE(root->property("name").toString(), QStringLiteral("Martin Dupont"));
        QCOMPARE(root->property("followup").toString(), QStringLiteral("📅 Aujourd'hui"));
        QCOMPARE(root->property("exchange").toString(), QStringLiteral("📞 Appel"));
        QCOMPARE(root->property("category").toString(), QStringLiteral("👤 Perso"));
        // False is also the value without a contact, so true proves that one was read.
        QVERIFY(root->property("noOverdue").toBool());
        QCOMPARE(root->property("partner").toString(), QStringLiteral("Partenaire"));
        QCOMPARE(root->property("options").toInt(), 4);
        QCOMPARE(root->property("clientColour").value<QColor>(), QColor(0x4C, 0xAF, 0x50));
        QCOMPARE(root->property("inactiveColour").value<QColor>(), Theme::instance().outline());
        QVERIFY(root->property("unfiltered").toBool());

        QMetaObject::invokeMethod(root.get(), "act");
        // The property starts undefined, an invalid variant, which tells a pending operation from
        // one that finished with false.
        QTRY_VERIFY(root->property("created").isValid());
        QCOMPARE(root->property("created").toBool(), true);
        QCOMPARE(root->property("filter").toString(), QStringLiteral("client"));
        // Nine contacts plus the created one, already listed when the continuation runs.
        QCOMPARE(HolderRegistry::instance().crm().contacts().size(), 10);
        QCOMPARE(root->property("shown").toInt(), 5); // the clients among them
        // The bindings read the registry's provider, so they go before it is torn down.
        root.reset();
        HolderRegistry::instance().tearDown();
    }
};

QUORVAL_TEST_MAIN(TestCrmQml)
#include "test_crm_qml.moc"
