#include "crm_shots.h"

#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "crm_records.h"
#include "support/daemon_peer.h"
#include "support/qml_find.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QTest>
#include <QTimer>

namespace {

const QByteArray kScreen = "import Quorval\nAppShell { screen: \"CrmScreen\"; screenFile: \"" +
                           Router::screenFileOf(QStringLiteral("CrmScreen")).toUtf8() + "\" }";

QQuickItem* crmScreen(QQuickItem* root)
{
    return waitForShown(root, QStringLiteral("crmScreen"));
}

// The contact whose card is shown under that name, as the card holds it.
QVariant contactOf(QQuickItem* root, const QString& card)
{
    QQuickItem* item = waitForShown(root, card);
    return item ? item->property("contact") : QVariant();
}

} // namespace

bool captureCrmScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    CrmRecords contacts;
    contacts.install(peer);
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    HolderRegistry& registry = HolderRegistry::instance();
    if (!QTest::qWaitFor([&] { return !registry.crm().contacts().isEmpty(); }, 10000))
        qWarning("[screenshots] no CRM contacts came");
    const QString first = registry.crm().filtered().value(0).id();
    const QString cardName = QStringLiteral("contactCard_") + first;

    bool ok = true;
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
        };
        ok &= capture(kScreen, file("crm-list"), [&](QQuickItem* root) { waitForShown(root, cardName); });
        ok &= capture(kScreen, file("crm-form-new"), [](QQuickItem* root) {
            QMetaObject::invokeMethod(crmScreen(root), "_showAddDialog");
            waitForShown(root, QStringLiteral("saveButton"));
        });
        ok &= capture(kScreen, file("crm-form-edit"), [&](QQuickItem* root) {
            const QVariant contact = contactOf(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_showEditDialog", Q_ARG(QVariant, contact));
            waitForShown(root, QStringLiteral("saveButton"));
        });
        ok &= capture(kScreen, file("crm-quick-log"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_showQuickLog",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            if (QQuickItem* text = waitForShown(root, QStringLiteral("quickLogText")))
                text->setProperty("text", QStringLiteral("Rappel pour le devis de la terrasse"));
        });
        ok &= capture(kScreen, file("crm-quick-log-empty"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_showQuickLog",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            waitForShown(root, QStringLiteral("quickLogAdd"));
        });
        ok &= capture(kScreen, file("crm-delete"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_confirmDelete",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            waitForShown(root, QStringLiteral("confirmDelete"));
        });
        ok &= capture(kScreen, file("crm-reminder-time"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("reminderSwitch"));
            waitForShown(root, QStringLiteral("timeOk"));
        });
    }

    // Without contacts: the empty list, and the empty search.
    Json none = Json::object();
    none["contacts"] = Json::array();
    peer.replyOk(QStringLiteral("crm.list"), none);
    registry.crm().refresh();
    if (!QTest::qWaitFor(
            [&] { return registry.crm().contacts().isEmpty() && !registry.crm().isLoading(); }, 10000))
        qWarning("[screenshots] the CRM contacts stayed");
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(kScreen, QStringLiteral("%1/crm-empty-%2.png").arg(out, suffix),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("emptyState")); });
    }
    registry.tearDown();
    return ok;
}
