// The product images as screens place them, and the QML faces of the logo
// store and the onboarding flag as the screens use them.
#include "core/platform/preferences.h"
#include "core/services/logo_service.h"
#include "core/services/onboarding_cache.h"
#include "support/test_main.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <memory>

// Pulls in the statically linked QML module; without it "import Quorval" could not be resolved.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

class TestServicesQml : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;

    // Builds an object from a QML snippet, adding the two imports each snippet needs. Returns null
    // and logs the QML errors if it does not compile, so callers check the result first. The
    // caller owns the object and must drop it before m_engine goes.
    std::unique_ptr<QObject> create(const QByteArray& qml)
    {
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport Quorval\n" + qml,
                          QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private Q_SLOTS:
    // A new engine for each test also means new QML singletons, so no binding or cached value
    // carries over.
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
    }
    // The objects made by create() are locals of the tests, so they are already gone here.
    void cleanup() { m_engine.reset(); }

    // The badge row sets no size, so it pins the default of 110.
    void imagesFillTheirSquare_data()
    {
        QTest::addColumn<QByteArray>("qml");
        QTest::addColumn<QString>("imageName");
        QTest::addColumn<int>("side");
        QTest::newRow("logo in the tab bar")
            << QByteArray("PelumarLogo { size: 24 }") << "pelumarLogoImage" << 24;
        QTest::newRow("logo on the loading screen")
            << QByteArray("PelumarLogo { size: 100 }") << "pelumarLogoImage" << 100;
        QTest::newRow("badge") << QByteArray("PelumarBadge {}") << "pelumarBadgeImage" << 110;
    }

    void imagesFillTheirSquare()
    {
        QFETCH(QByteArray, qml);
        QFETCH(QString, imageName);
        QFETCH(int, side);
        auto root = create(qml);
        QVERIFY(root);
        auto* item = qobject_cast<QQuickItem*>(root.get());
        QCOMPARE(item->implicitWidth(), qreal(side));
        QCOMPARE(item->implicitHeight(), qreal(side));
        auto* image = root->findChild<QQuickItem*>(imageName);
        QVERIFY(image);
        QCOMPARE(image->property("status").toInt(),
                 1); // Image.Ready: the asset is in the resources
        // The painted size is the area the picture really covers. Equal to the side both ways, it
        // leaves no empty bands in the square.
        QCOMPARE(image->property("paintedWidth").toReal(), qreal(side));
        QCOMPARE(image->property("paintedHeight").toReal(), qreal(side));
        // Decoded at that size, not at the asset's (several hundred pixels).
        QCOMPARE(image->implicitWidth(), qreal(side));
    }

    void logoStoreFromQml()
    {
        TempPreferences prefs;
        QTemporaryDir dir;
        // A real picture is needed, since the Image element below has to decode the stored bytes.
        QImage picture(16, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        QVERIFY(picture.save(file));

        // pick() turns a thrown error into a property because C++ cannot catch a JavaScript
        // exception from invokeMethod(). It empties the property on success, so an old message
        // cannot linger. The alias exposes the inner Image's loading state.
        auto root = create(R"(
            Item {
                property string error
                property alias status: shown.status
                function pick(url) {
                    try { LogoService.setLogoFromFile(url); error = "" } catch (e) { error = e.message }
                }
                function clear() { LogoService.clearLogo() }
                Image { id: shown; source: LogoService.source }
            })");
        QVERIFY(root);
        QCOMPARE(root->property("status").toInt(), 0); // Image.Null: no logo

        // Untyped QML function parameters are QVariant on the C++ side, so the URL has to be
        // passed as one or the call finds no match.
        QMetaObject::invokeMethod(root.get(), "pick", Q_ARG(QVariant, QUrl::fromLocalFile(file)));
        QCOMPARE(root->property("error").toString(), QString());
        // The file's own bytes must be stored, not a re-encoded picture.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(LogoService::getLogo(), std::optional<QByteArray>(f.readAll()));
        // Waits, as the image may still be loading; the status 0 checks need no wait because an
        // empty source has nothing to load.
        QTRY_COMPARE(root->property("status").toInt(), 1); // the stored bytes show as an image

        QMetaObject::invokeMethod(
            root.get(), "pick",
            Q_ARG(QVariant, QUrl::fromLocalFile(dir.filePath(QStringLiteral("absent.png")))));
        QVERIFY(root->property("error").toString().startsWith(
            QStringLiteral("Impossible de lire le fichier")));
        QVERIFY(LogoService::getLogo()); // a failed pick keeps the earlier logo

        QMetaObject::invokeMethod(root.get(), "clear");
        QVERIFY(!LogoService::getLogo());
        QCOMPARE(root->property("status").toInt(), 0);
    }

    void onboardingFlagFromQml()
    {
        TempPreferences prefs;
        // Resets the static flag from the empty preferences before the QML object first reads it.
        OnboardingCache::init(Preferences::instance());
        auto root = create("Item { property bool seen: OnboardingCache.hasSeen\n"
                           "       function finish() { OnboardingCache.markSeen() } }");
        QVERIFY(root);
        QCOMPARE(root->property("seen").toBool(), false);
        QMetaObject::invokeMethod(root.get(), "finish");
        // "seen" is a binding, so it turns true just if markSeen() also signals the change to QML.
        QCOMPARE(root->property("seen").toBool(), true);
        // The stored value is checked apart from the binding, which could be true from memory
        // alone.
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("has_seen_onboard")),
                 std::optional<bool>(true));
    }
};

QUORVAL_TEST_MAIN(TestServicesQml)
#include "test_services_qml.moc"
