/*
 * Draws the settings page and two administration pages into PNG files through a capture function
 * that the caller supplies. One pass with sample data and one without each rebuild the registry,
 * the daemon peer, the account and the QML engine, then take a series of pictures in light and in
 * dark. Order matters within a pass: the peer's answers and the logo are in place before the
 * account is installed and the link connects, and the pictures come last. Failed pictures are
 * gathered into one result, while a peer that cannot listen or a link that does not connect ends
 * the run at once.
 */
#include "settings_shots.h"

#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/procedures_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/theme_provider.h"
#include "core/services/logo_service.h"
#include "procedure_store.h"
#include "sandbox_shots.h"
#include "settings_records.h"
#include "support/daemon_peer.h"
#include "support/fake_identity.h"
#include "support/qml_find.h"
#include "ui/router.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

const QSize kWindow(1280, 800);

// The shell gets both the screen's name and the file that Router gives for it, so a screen file
// that moves is followed here without an edit.
QByteArray settingsInShell()
{
    return QByteArrayLiteral("import Quorval\nAppShell { screen: \"SettingsScreen\"; screenFile: \"") +
           Router::screenFileOf(QStringLiteral("SettingsScreen")).toUtf8() + QByteArrayLiteral("\" }");
}

// A small company logo for the sample profile.
QByteArray sampleLogo()
{
    QImage image(360, 120, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill is what makes the surroundings of the
    // badge and the name transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x16, 0x65, 0x34));
    p.setPen(Qt::NoPen);
    // The badge is 96 high from y 12, which leaves 12 pixels above and below it in the canvas of
    // 120. It ends at x 104, and the name starts 16 pixels further on, at 120.
    p.drawRoundedRect(QRect(8, 12, 96, 96), 20, 20);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(52);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(8, 12, 96, 96), Qt::AlignCenter, QStringLiteral("AR"));
    p.setPen(QColor(0x16, 0x65, 0x34));
    font.setPixelSize(34);
    p.setFont(font);
    p.drawText(QRect(120, 12, 240, 96), Qt::AlignVCenter, QStringLiteral("Arnaud"));
    // The painter must finish with the image before it is saved, and its destructor would only run
    // at the end of the function.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Invokes a function of the settings screen by name; when the root holds no such screen, nothing
// is invoked.
void call(QQuickItem* root, const char* function, const QVariantList& arguments = {})
{
    QQuickItem* screen = QmlFind::item(root, QStringLiteral("settingsScreen"));
    if (!screen)
        return;
    switch (arguments.size()) {
    case 0:
        QMetaObject::invokeMethod(screen, function);
        break;
    // Untyped QML parameters are QVariants, and the call has to match the number the function
    // declares, so a non-empty list is passed as three. Past the end of a shorter list, value()
    // gives an invalid QVariant.
    default:
        QMetaObject::invokeMethod(screen, function, Q_ARG(QVariant, arguments.value(0)),
                                  Q_ARG(QVariant, arguments.value(1)), Q_ARG(QVariant, arguments.value(2)));
    }
}

// The last scroll position is the content height less the visible height: 2000 of content in a
// view of 700 gives 1300.
void scrollToEnd(QQuickItem* root)
{
    if (QQuickItem* page = QmlFind::item(root, QStringLiteral("settingsPage")))
        page->setProperty("contentY", page->property("contentHeight").toReal() - page->height());
}

// The administration list's cards on sample accounts (the screen reads
// them from the document database, which the pictures do without).
const QByteArray kAdminCards = R"(
import QtQuick
import QtQuick.Layouts
import Quorval
Rectangle {
    color: Theme.surface
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TopAppBar {
            Layout.fillWidth: true
            title: "Administration"
            actions: [
                IconButton { iconName: "visibility_off"; toolTip: "Masquer les comptes supprimés" },
                IconButton { iconName: "refresh"; toolTip: "Actualiser" }
            ]
        }
        ListView {
            Layout.fillWidth: true
            Layout.maximumWidth: 840
            Layout.alignment: Qt.AlignHCenter
            Layout.fillHeight: true
            Layout.margins: 16
            spacing: 8
            model: [
                { uid: "k2Lm9", label: "julien.arnaud@gmail.com", deleted: false, created: "Créé : 12/1/2026" },
                { uid: "p8Qs1", label: "contact@plomberie-du-sud.fr", deleted: false, created: "Créé : 3/11/2025" },
                { uid: "Zx4Rt7uV", label: "Zx4Rt7uV", deleted: false, created: "Créé : —" },
                { uid: "a1B2c3", label: "ancien.compte@free.fr", deleted: true, created: "Créé : 5/3/2025" }
            ]
            delegate: AdminUserCard { width: ListView.view.width }
        }
    }
}
)";

// The sample account, with its e-mail address for the account card.
class MailIdentity : public FakeIdentity {
public:
    std::optional<IdentityUser> currentUser() const override
    {
        // The address is added to this local value only, and an account with nobody signed in
        // still reports no user.
        std::optional<IdentityUser> user = FakeIdentity::currentUser();
        if (user)
            user->email = QStringLiteral("julien.arnaud@gmail.com");
        return user;
    }
};

// Being declared after the peer, the timer is destroyed first, so no tick can reach a peer that is
// gone.
struct Stack {
    DaemonPeer peer;
    QTimer pings;
};

// Runs `shots` in light, then in dark, with the theme's name.
bool inBothThemes(const std::function<bool(const QString& suffix)>& shots)
{
    bool ok = true;
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        // Lets the event loop run, so that work queued by the change of mode is done before the
        // first picture.
        QTest::qWait(50);
        // The shots run on the right of &=, which does not short-circuit, so the dark series is
        // taken even when the light one failed.
        ok &= shots(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
    return ok;
}

// The caller owns the engine. The added path has QML modules looked up in the program's resources
// too.
QQmlEngine* newEngine()
{
    auto* engine = new QQmlEngine;
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

} // namespace

bool captureSettingsScreens(const QString& out, const EngineCapture& capture)
{
    bool ok = true;
    for (const bool populated : {true, false}) {
        HolderRegistry::instance().tearDown();
        Router::instance().reset();
        // Declared ahead of the records that take its peer, so that it is destroyed after them at
        // the end of the pass.
        Stack stack;
        if (!stack.peer.listen())
            return false;
        SettingsRecords records(stack.peer);
        ProcedureStore procedures;
        if (populated) {
            records.addSamples();
            procedures.install(stack.peer);
            LogoService::setLogo(sampleLogo());
        } else {
            // The empty pass gives the procedure list a real answer with no entries, instead of a
            // request left without one.
            stack.peer.replyOk(QStringLiteral("memory.list"), Json{{"procedures", Json::array()}});
            LogoService::clearLogo();
        }
        MailIdentity account;
        account.reportOwnRefreshes = false;
        account.signIn(QStringLiteral("demo"));
        account.install();
        if (!connectLinkTo(stack.peer, stack.pings))
            return false;
        HolderRegistry& registry = HolderRegistry::instance();
        SettingsProvider& settings = registry.settings();
        if (populated) {
            // Pictures taken while the samples are still loading would show a half-filled page.
            // Each wait lasts 5 s at most, and one that runs out does not end the pass.
            QTest::qWaitFor([&] { return registry.procedures().totalCount() > 0; }, 5000);
            QTest::qWaitFor([&] { return !settings.googleAccounts().isEmpty(); }, 5000);
            settings.addMicrosoftAccount();
            QTest::qWaitFor([&] { return settings.microsoftAuthorized(); }, 5000);
        }
        // Goes into the file names: "settings-light.png" for the populated pass,
        // "settings-empty-light.png" for the other.
        const QString kind = populated ? QString() : QStringLiteral("-empty");
        std::unique_ptr<QQmlEngine> engine(newEngine());
        const auto shot = [&](const QString& name, const std::function<void(QQuickItem*)>& prepare) {
            return capture(*engine, settingsInShell(), QStringLiteral("%1/%2").arg(out, name), prepare, kWindow);
        };
        ok &= inBothThemes([&](const QString& suffix) {
            bool done = shot(QStringLiteral("settings%1-%2.png").arg(kind, suffix), nullptr);
            done &= shot(QStringLiteral("settings%1-middle-%2.png").arg(kind, suffix), [](QQuickItem* root) {
                // The offset is a share of the whole content height: 2000 of content scrolls to
                // 840.
                if (QQuickItem* page = QmlFind::item(root, QStringLiteral("settingsPage")))
                    page->setProperty("contentY", page->property("contentHeight").toReal() * 0.42);
            });
            done &= shot(QStringLiteral("settings%1-end-%2.png").arg(kind, suffix), scrollToEnd);
            done &= shot(QStringLiteral("settings%1-profile-sheet-%2.png").arg(kind, suffix),
                         [](QQuickItem* root) { call(root, "_openProfileSheet"); });
            done &= shot(QStringLiteral("settings%1-delete-dialog-%2.png").arg(kind, suffix),
                         [](QQuickItem* root) { call(root, "_showDeleteDialog"); });
            // The dialog is given the identifier and address of an account, so it belongs to the
            // populated pass alone and its file name needs no kind.
            if (populated)
                done &= shot(QStringLiteral("settings-remove-account-%1.png").arg(suffix), [](QQuickItem* root) {
                    call(root, "_confirmRemoval",
                         {true, QStringLiteral("google-1"), QStringLiteral("julien.arnaud@gmail.com")});
                });
            return done;
        });
        // QML objects bound to this pass's providers have to go before the registry drops those
        // providers.
        engine.reset();
        registry.tearDown();
    }
    // The administration screen of someone with no user to show, and its
    // cards on sample accounts.
    std::unique_ptr<QQmlEngine> engine(newEngine());
    // The peer and the account ended with the passes above, and the sample cards carry their rows
    // in their own QML.
    ok &= inBothThemes([&](const QString& suffix) {
        bool done = capture(*engine, "import Quorval\nAdminScreen {}",
                            QStringLiteral("%1/admin-empty-%2.png").arg(out, suffix), nullptr, kWindow);
        done &= capture(*engine, kAdminCards, QStringLiteral("%1/admin-%2.png").arg(out, suffix), nullptr, kWindow);
        return done;
    });
    engine.reset();
    HolderRegistry::instance().tearDown();
    return ok;
}
