// The conversation as QML sees it: the singleton from the holder registry,
// its message model in a list view, its properties and its actions.
#include "core/providers/holder_registry.h"
#include "settings/holder_fixture.h"
#include "support/qml_find.h"
#include "support/test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/QQmlExtensionPlugin>

// A static plugin has to be referenced from the executable, or `import Quorval` in the inline
// document would not resolve.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

class TestChatQml : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aConversationScreenCanBindToTheHolder()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // The canned answer is in place before anything is sent, so the later send finds it and
        // the reply becomes the second row.
        f.peer.replyOk(QStringLiteral("agent.chat"), Json{{"reply", "Voilà **fait**."}});
        {
            // Locals die in reverse order: the root object first, then the component, then the
            // engine. The inner block ends all three before the registry is torn down, so no
            // binding outlives the holder it reads.
            QQmlEngine engine;
            engine.addImportPath(QStringLiteral("qrc:/"));
            QQmlComponent component(&engine);
            component.setData(R"(
import QtQuick
import Quorval
Item {
    property int rows: ChatProvider.messages.count
    property bool thinking: ChatProvider.isThinking
    property string session: ChatProvider.sessionId
    property string detail: ChatProvider.currentProgressDetail ?? "-"
    property real value: ChatProvider.currentProgressValue ?? -1
    property string error: ChatProvider.lastError
    function sendIt() { ChatProvider.send("Bonjour", [{ data: "AAA", mime: "image/png" }]) }
    ListView {
        objectName: "list"
        width: 400; height: 600
        model: ChatProvider.messages
        delegate: Text {
            objectName: "bubble" + index
            text: [model.type, model.text, model.toolStatus, model.toolDetail, model.images.length,
                   model.imageB64, model.messageId !== "", model.timestamp.getFullYear() > 2000].join("|")
        }
    }
}
)",
                              QUrl(QStringLiteral("inline.qml")));
            std::unique_ptr<QObject> root(component.create());
            QVERIFY2(root, qPrintable(component.errorString()));
            QVERIFY(
                QTest::qWaitFor([&] { return HolderRegistry::instance().daemon().isConnected(); }));
            QCOMPARE(root->property("session").toString(), QStringLiteral("default"));
            QCOMPARE(root->property("detail").toString(), QStringLiteral("-"));

            // Frames already exchanged while connecting are counted first, so the wait looks only
            // at what the send adds.
            const int from = int(f.peer.frames().size());
            QMetaObject::invokeMethod(root.get(), "sendIt");
            // No event loop runs between the call and this check, so the flag has to be raised
            // inside the send itself.
            QVERIFY(root->property("thinking").toBool());
            QCOMPARE_JSON(
                f.peer.waitForMethod(QStringLiteral("agent.chat"), from)["params"]["images"],
                Json::parse(R"([{"data":"AAA","mime":"image/png"}])"));
            QVERIFY(QTest::qWaitFor([&] { return root->property("rows").toInt() == 2; }));
            QVERIFY(!root->property("thinking").toBool());

            // Found 2 of 8 gives the detail "2/8 éléments" and the value 2 / 8 = 0.25.
            f.peer.pushEvent(
                QStringLiteral("tool.use"),
                Json{{"name", "report_progress"}, {"args", {{"found", 2}, {"total", 8}}}});
            QVERIFY(QTest::qWaitFor([&] { return root->property("rows").toInt() == 3; }));
            QCOMPARE(root->property("detail").toString(), QStringLiteral("2/8 éléments"));
            QCOMPARE(root->property("value").toDouble(), 0.25);

            auto* list = root->findChild<QQuickItem*>(QStringLiteral("list"));
            QVERIFY(list);
            // The list is in no window that would trigger its layout, so the delegates are created
            // here before they are looked up.
            QMetaObject::invokeMethod(list, "forceLayout");
            QStringList bubbles;
            for (int i = 0; i < 3; ++i) {
                QQuickItem* bubble = QmlFind::item(list, QStringLiteral("bubble%1").arg(i));
                QVERIFY(bubble);
                bubbles << bubble->property("text").toString();
            }
            // In the first line the 1 is the length of images, and the empty field after it is
            // imageB64: a sent picture is found in the list only.
            QCOMPARE(
                bubbles,
                (QStringList{QStringLiteral("user|Bonjour|||1||true|true"),
                             QStringLiteral("agent|Voilà **fait**.|||0||true|true"),
                             QStringLiteral(
                                 "toolUse|report_progress|executing|2/8 éléments|0||true|true")}));
        }
        HolderRegistry::instance().tearDown();
    }
};

QUORVAL_TEST_MAIN(TestChatQml)
#include "test_chat_qml.moc"
