#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "devis_records.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

const QByteArray kScreen = "import Quorval\nDevisScreen {}";

} // namespace

// The document list offscreen, on the registry's holders and the test peer.
class TestDevisScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<QmlWindow> m_window;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QQuickItem* shown(const QString& name) const
    {
        return QmlFind::item(m_window->window().contentItem(), name, QmlFind::Visibility::VisibleOnly);
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 1000, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        m_window.reset();
        m_link.reset();
        Router::instance().reset();
    }

    void smoke()
    {
        DevisRecords records;
        records.install(m_link->peer);
        openScreen();
        QTRY_VERIFY(!HolderRegistry::instance().devis().documents().isEmpty());
        QTRY_VERIFY(shown("devisCard_doc_1"));
    }
};

QUORVAL_TEST_MAIN(TestDevisScreen)
#include "test_devis_screen.moc"
