/*
 * Plays a scripted conversation with a local daemon peer and captures the agents screen at its
 * stages, in the light and the dark theme. The peer's agent.chat handler chooses its answer by how
 * many requests have come so far, so the messages must be sent in a fixed order: a full reply with
 * tools, an error, then two that are held open. Each stage brings the shared providers to the
 * wanted state and waits for it before capturing; the outcomes are gathered in one flag. The
 * disconnection comes last, since the stages before it need the link.
 */
#include "agents_shots.h"

#include "core/clock.h"
#include "core/platform/preferences.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/ui_prefs_provider.h"
#include "core/timing.h"
#include "session_store.h"
#include "support/daemon_peer.h"
#include "support/fake_identity.h"
#include "support/qml_find.h"
#include "ui/router.h"
#include "ui/screens/agents/bubble_content.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

namespace {

// A browser view as a tool would send it: a page with a header and lines.
QString browserView()
{
    QImage page(640, 360, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill must come before the drawing.
    page.fill(QColor(0xF4, 0xF6, 0xFB));
    QPainter p(&page);
    p.fillRect(0, 0, 640, 56, QColor(0x2B, 0x3A, 0x8C));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(24, 0, 600, 56), Qt::AlignVCenter,
               QStringLiteral("Fournitures Pro – Plans de travail"));
    // Four products, 150 pixels apart: the last one (i = 3) starts at x = 474 and ends at 604,
    // inside the 640 of the page.
    for (int i = 0; i < 4; ++i) {
        p.fillRect(24 + i * 150, 84, 130, 110, QColor(0xD9, 0xC3, 0x9A));
        p.fillRect(24 + i * 150, 204, 110, 12, QColor(0x9A, 0xA3, 0xB5));
        p.fillRect(24 + i * 150, 226, 70, 12, QColor(0x2E, 0x7D, 0x32));
    }
    // The drawing must be finished before the image is saved; the painter would otherwise stay
    // active until the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(bytes.toBase64());
}

// One reply with a heading, bold and italic text, a list, a quote, a fenced block, inline code and
// a link, so that a single bubble shows them all.
const char* kReply =
    "## Devis prêt ✅\n\n"
    "J'ai préparé le devis **DEV-2025-031** pour la cuisine de Mme Durand :\n\n"
    "- dépose de l'ancien plan de travail et évacuation\n"
    "- plan de travail en chêne massif, 3,20 m, pose comprise\n"
    "- *finition huile dure* sur toutes les faces\n\n"
    "> Le fournisseur annonce un délai de **10 jours** pour le chêne.\n\n"
    "Référence à rappeler dans le mail :\n\n"
    "```\nDEV-2025-031 · Cuisine Durand · chêne massif 3,20 m\n```\n\n"
    "Total : `4 250,00 € HT`. Le détail est dans `devis-cuisine-durand.docx` et le "
    "métré dans `metre-cuisine.csv`. Tarifs vérifiés sur "
    "[fournitures-pro.fr](https://www.fournitures-pro.fr).";

// Payload of a tool.use event. Arguments and picture are left out when they are not given, instead
// of being sent as null or as an empty string: a plain "done" event carries just its name and
// status.
Json toolUse(const char* name, const char* status, Json args = Json(), const QString& image = {})
{
    Json payload{{"name", name}, {"status", status}};
    // The default Json() is null and is skipped; an empty object is not null and would be sent.
    if (!args.is_null())
        payload["args"] = std::move(args);
    if (!image.isEmpty())
        payload["image_b64"] = toStd(image);
    return payload;
}

} // namespace

// Returns false at once when the peer cannot listen or the link does not come up. After that it
// runs to its end and returns false if a capture failed; a wait that times out does not change the
// result, and the picture is taken of the state reached.
bool captureAgentsScreens(const QString& out, const SizedCapture& sizedCapture)
{
    const auto capture = [&](const QByteArray& qml, const QString& file,
                             const std::function<void(QQuickItem*)>& prepare) {
        return sizedCapture(qml, file, prepare, QSize(1280, 800));
    };
    HolderRegistry::instance().tearDown();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    SessionStore sessions;
    sessions.addSamples();
    sessions.install(peer);
    // Drawn once and used twice: the tool's event carries it into the conversation, and the
    // viewer's picture below opens the same one.
    const QString view = browserView();
    // The request last left without an answer. Its presence also tells the waits below that the
    // peer has received it.
    std::optional<Json> heldRequest;
    // Counts requests received, not replies sent. A message added anywhere before the last stage
    // would shift all the answers after it.
    int exchanges = 0;
    // Returning a Json answers the request; returning nullopt leaves it pending, which keeps the
    // chat thinking. The handler refers to locals of this function, so it must not be called once
    // they are gone.
    peer.setHandler(QStringLiteral("agent.chat"), [&](const Json& request) -> std::optional<Json> {
        ++exchanges;
        if (exchanges == 1) {
            // The events are pushed before the reply is returned, so the tools belong to an
            // exchange still under way. The arguments go with "executing", and the same name comes
            // back with "done".
            peer.pushEvent(QStringLiteral("tool.use"), toolUse("fs_list_directory", "executing",
                                                               Json{{"path", "/sandbox/devis"}}));
            peer.pushEvent(QStringLiteral("tool.use"), toolUse("fs_list_directory", "done"));
            peer.pushEvent(QStringLiteral("tool.use"),
                           toolUse("browser_screenshot", "executing",
                                   Json{{"url", "https://www.fournitures-pro.fr/plans"}}));
            // The picture comes with the end of the tool; the null Json() fills the place of the
            // arguments.
            peer.pushEvent(QStringLiteral("tool.use"),
                           toolUse("browser_screenshot", "done", Json(), view));
            peer.pushEvent(QStringLiteral("tool.use"),
                           toolUse("office_word_create", "executing",
                                   Json{{"filename", "devis-cuisine-durand.docx"}}));
            peer.pushEvent(QStringLiteral("tool.use"), toolUse("office_word_create", "done"));
            // Only this exchange is recorded in the store; the failed one and the held ones return
            // without it.
            sessions.recordExchange();
            return DaemonPeer::okReply(request, Json{{"reply", kReply}});
        }
        if (exchanges == 2)
            return DaemonPeer::errorReply(request, QStringLiteral("429 quota exceeded"));
        if (exchanges == 3) {
            // The third one stays on its way, collecting.
            peer.pushEvent(QStringLiteral("tool.use"),
                           toolUse("report_progress", "executing",
                                   Json{{"found", 3}, {"total", 8}, {"label", "factures analysées"}}));
        } else {
            // The fourth one thinks, on a stronger model.
            peer.pushEvent(QStringLiteral("model.escalated"),
                           Json{{"reason", "raisonnement long"}});
        }
        // Reached by the third request, the fourth and any later one: they push their event first
        // and are then held.
        heldRequest = request;
        return std::nullopt;
    });
    // No briefing in the pictures.
    Preferences::instance().setString(QStringLiteral("briefing_last_date"),
                                      Clock::now().date().toString(QStringLiteral("yyyy-MM-dd")));
    FakeIdentity account;
    account.signIn(QStringLiteral("demo"));
    account.install();

    HolderRegistry& registry = HolderRegistry::instance();
    // A QTimer stops when it is destroyed, so it is kept here for the whole run and not inside
    // connectLinkTo().
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    DaemonProvider& daemon = registry.daemon();
    ChatProvider& chat = registry.chat();
    // The session menu and the dialogs below need session_2, so one session in the list is not
    // enough.
    QTest::qWaitFor([&] { return daemon.sessions().size() > 1; }, 5000);

    // Sends a message and waits for the end of its exchange, with the event loop running so that
    // events and the reply can come in. The condition is tested before the first event is handled,
    // so isThinking() has to be true as soon as sendMessage() returns. Not usable for the held
    // requests, where the wait would run to its limit.
    const auto exchange = [&](const QString& text) {
        chat.sendMessage(text);
        QTest::qWaitFor([&] { return !chat.isThinking(); }, 10000);
    };
    exchange(QStringLiteral("Prépare le devis de la cuisine de Mme Durand : plan de travail en "
                            "chêne de 3,20 m posé, dépose de l'ancien comprise."));
    exchange(QStringLiteral("Envoie-le-lui par mail avec le métré."));

    Router::instance().go(QStringLiteral("/agents")); // the shell's "Agent" tab selected
    const QByteArray shell = "import Quorval\nAppShell { screen: \"AgentsScreen\"; screenFile: "
                             "\"" + Router::screenFileOf(QStringLiteral("AgentsScreen")).toUtf8() + "\" }";
    const auto conversation = [](QQuickItem* root) {
        waitForShown(root, QStringLiteral("messageList"));
    };
    // Combined with &= and not &&, so that a failed capture does not keep the following ones from
    // being made.
    bool ok = true;
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        // Leaves the event loop a moment to carry the new theme through before a picture is taken.
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // With "shots" as the folder, file("agents") gives shots/agents-dark.png in the dark
        // round. The three values are put in by a single arg() call, so a "%1" inside the folder's
        // name is not replaced in turn.
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, name, suffix);
        };
        registry.uiPrefs().setSessionPanelRight(false);
        ok &= capture(shell, file("agents"), conversation);
        registry.uiPrefs().setSessionPanelRight(true);
        ok &= capture(shell, file("agents-panel-right"), conversation);
        // The side is kept in the preferences and not in the captured QML, so it is put back to
        // the left; the pictures after this one would otherwise have the panel on the right.
        registry.uiPrefs().setSessionPanelRight(false);
        ok &= capture(shell, file("agents-session-menu"), [&](QQuickItem* root) {
            conversation(root);
            if (QQuickItem* tile = waitForShown(root, QStringLiteral("session_session_2")))
                if (QQuickItem* button = QmlFind::item(tile, QStringLiteral("sessionMenuButton")))
                    QMetaObject::invokeMethod(button, "clicked");
        });
        ok &= capture(shell, file("agents-picture"), [&](QQuickItem* root) {
            conversation(root);
            // findChild() finds the viewer even while it is hidden. The arguments are wrapped as
            // QVariant because the untyped parameters of a QML function have that type.
            if (QObject* viewer = root->findChild<QObject*>(QStringLiteral("imageViewer")))
                QMetaObject::invokeMethod(
                    viewer, "show", Q_ARG(QVariant, BubbleContent::imageSource(view)),
                    Q_ARG(QVariant, QStringLiteral("Vue navigateur, appuyez pour fermer")),
                    Q_ARG(QVariant, QStringLiteral("language")));
        });
        // The start of the exchange: the tools' chips and the rounded picture.
        ok &= capture(shell, file("agents-tools"), [&](QQuickItem* root) {
            QQuickItem* list = waitForShown(root, QStringLiteral("messageList"));
            QQuickItem* screen = waitForShown(root, QStringLiteral("agentsScreen"));
            if (!list || !screen)
                return;
            // Has to come before the positioning: a screen still following its newest message
            // could pull the list back to the end.
            screen->setProperty("_following", false);
            QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        });
        // Files dragged over the conversation.
        QMimeData dragged;
        // The drag enters but is never dropped, so the path is just a name here. The event keeps a
        // pointer to this object, which must therefore outlive the capture.
        dragged.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/photo-chantier.jpg"))});
        ok &= capture(shell, file("agents-drop"), [&](QQuickItem* root) {
            conversation(root);
            if (QQuickItem* list = waitForShown(root, QStringLiteral("messageList"))) {
                // The window expects positions in its own coordinates: the middle of an 800 × 600
                // list placed at (300, 100) becomes (700, 400).
                const QPoint at =
                    list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
                QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(root->window(), &enter);
                waitForShown(root, QStringLiteral("dropHighlight"));
            }
        });
        // The session actions' dialogs and the conversation's clearing.
        const auto askOnScreen = [&](const char* function) {
            // The name is captured by value, since the outer lambda's parameter is gone when the
            // inner one runs.
            return [&, function](QQuickItem* root) {
                conversation(root);
                if (QQuickItem* screen = waitForShown(root, QStringLiteral("agentsScreen")))
                    QMetaObject::invokeMethod(
                        screen, function, Q_ARG(QVariant, QStringLiteral("session_2")),
                        Q_ARG(QVariant, QStringLiteral("Relance facture F2025-014 (SARL Bâtisol)")));
            };
        };
        ok &= capture(shell, file("agents-rename-dialog"), askOnScreen("askRename"));
        ok &= capture(shell, file("agents-clear-session-dialog"), askOnScreen("askClear"));
        ok &= capture(shell, file("agents-delete-session-dialog"), askOnScreen("askDelete"));
        ok &= capture(shell, file("agents-clear-history-dialog"), [&](QQuickItem* root) {
            conversation(root);
            pressShown(root, QStringLiteral("clearConversationButton"));
        });
        // A narrow window: the panel in a drawer.
        ok &= sizedCapture(
            shell, file("agents-narrow-drawer"),
            [&](QQuickItem* root) {
                conversation(root);
                if (QObject* drawer = root->findChild<QObject*>(QStringLiteral("sessionDrawer")))
                    QMetaObject::invokeMethod(drawer, "open");
            },
            QSize(720, 800));
    }

    // A reply on its way, with the progress of its collection.
    chat.sendMessage(QStringLiteral("Quelles factures sont en retard de paiement ?"));
    // The third request is held, so the arrival of its progress is awaited and not the end of the
    // exchange.
    QTest::qWaitFor([&] { return chat.currentProgressValue().has_value(); }, 10000);
    // The message was sent once, before the loop: sending it again for the dark theme would use up
    // the fourth answer.
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(shell, QStringLiteral("%1/agents-thinking-%2.png").arg(out, suffix),
                      conversation);
    }
    // The generation is stopped before the late answer goes out; in the other order the answer
    // could come in as an ordinary reply.
    chat.stopGeneration();
    if (heldRequest)
        peer.answer(*heldRequest, DaemonPeer::okReply(*heldRequest, Json{{"reply", "Trop tard."}}));
    // Without this the wait for the fourth request would find the third one still here and end too
    // early.
    heldRequest.reset();

    // A reply awaited without a collection: "Agent réfléchit…", after the
    // notice that a stronger model took over (in a conversation cleared of
    // the collection before).
    chat.clearHistory();
    // The next message is sent after the list is seen empty, so that the clearing cannot take it
    // away too.
    QTest::qWaitFor([&] { return chat.messages().empty(); }, 10000);
    chat.sendMessage(QStringLiteral("Compare mes marges de 2024 et de 2025, poste par poste."));
    // The escalation event is pushed before the request is stored, so it is already on its way at
    // this point; the short pause after it leaves time for the notice to appear.
    QTest::qWaitFor([&] { return heldRequest.has_value() && chat.isThinking(); }, 10000);
    QTest::qWait(100);
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(shell, QStringLiteral("%1/agents-thinking-escalated-%2.png").arg(out, suffix),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("thinkingIndicator")); });
    }
    chat.stopGeneration();
    if (heldRequest)
        peer.answer(*heldRequest, DaemonPeer::okReply(*heldRequest, Json{{"reply", "Trop tard."}}));

    // A new conversation: the greeting and its suggestions; then the drawer
    // of a narrow window.
    chat.newSession();
    QTest::qWaitFor([&] { return chat.messages().empty(); }, 10000);
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(shell, QStringLiteral("%1/agents-empty-%2.png").arg(out, suffix),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("suggestion0")); });
    }
    daemon.disconnect();
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(
            shell, QStringLiteral("%1/agents-offline-%2.png").arg(out, suffix),
            [](QQuickItem* root) { waitForShown(root, QStringLiteral("disconnectedBanner")); });
    }
    // The holders go first, while the peer, the timer and the account are still alive.
    registry.tearDown();
    // The account is a local of this function, so the service must not keep pointing to it.
    IdentityService::setInstance(nullptr);
    return ok;
}
