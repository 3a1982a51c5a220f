/*
 * Captures the CRM's board and charts and the contact's page, in both themes, from a local peer
 * serving contacts and documents. The same lambda runs twice: first with the sample contacts,
 * then, once the peer's list is replaced by an empty one and the provider has refreshed, for the
 * empty board and charts alone. The contact pages are loaded on their own, without the shell, so
 * their prepare steps can call the page's functions on the root.
 */
#include "crm_views_shots.h"

#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "crm_records.h"
#include "devis_records.h"
#include "support/daemon_peer.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QTest>
#include <algorithm>
#include <QTimer>

namespace {

const QByteArray kCrm = "import Quorval\nAppShell { screen: \"CrmScreen\"; screenFile: \"" +
                        Router::screenFileOf(QStringLiteral("CrmScreen")).toUtf8() + "\" }";

// The id is put between the quotes as it is, so it must contain no quote or backslash. The id ct_1
// gives { contactId: "ct_1" } as the route's arguments.
QByteArray pageOf(const QString& id)
{
    return "import Quorval\nContactDetailScreen { routeArguments: ({ contactId: \"" + id.toUtf8() + "\" }) }";
}

// Works on pages made by pageOf(), where the root is the contact screen that has _addInteraction.
// It waits for the page's content first and gives up if that does not appear. An empty text shows
// the dialog as it is before typing.
void openInteraction(QQuickItem* root, const QString& text)
{
    if (!waitForShown(root, QStringLiteral("contactFlick")))
        return;
    QVariant dialog;
    QMetaObject::invokeMethod(root, "_addInteraction", Q_RETURN_ARG(QVariant, dialog));
    if (QQuickItem* field = waitForShown(root, QStringLiteral("interactionText")))
        field->setProperty("text", text);
}

} // namespace

bool captureCrmViewScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    CrmRecords contacts;
    contacts.install(peer);
    DevisRecords documents;
    documents.install(peer);
    // A contact with nothing but a company: the bare page.
    const Json bare = contacts.handle(QStringLiteral("crm.create"),
                                      Json{{"company", "Atelier Roux"}, {"status", "prospect"}})
                          .result;
    // The store chooses the id, so it is read from the reply. The contact is created before the
    // link is made, so the first list fetched already includes it.
    const QString bareId = QString::fromStdString(bare.value("id", ""));
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    HolderRegistry& registry = HolderRegistry::instance();
    if (!QTest::qWaitFor([&] { return !registry.crm().contacts().isEmpty(); }, 10000))
        qWarning("[screenshots] no CRM contacts came");
    // The contact's page waits for documentLine0, which needs the documents as well as the
    // contacts.
    QTest::qWaitFor([&] { return !registry.devis().documents().isEmpty(); }, 10000);

    bool ok = true;
    // Adds to the same result on both runs. The suffix keeps their files apart: the board in the
    // dark theme is crm-board-dark.png, then crm-board-empty-dark.png.
    const auto pictures = [&](bool empty) {
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            const QString suffix = (empty ? QStringLiteral("empty-") : QString()) +
                                   (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const auto file = [&](const char* name) {
                return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
            };
            ok &= capture(kCrm, file("crm-board"), [empty](QQuickItem* root) {
                pressShown(root, QStringLiteral("boardButton"));
                // The item awaited differs, because without contacts no card would ever appear.
                waitForShown(root, empty ? QStringLiteral("emptyColumn") : QStringLiteral("boardCard_ct_1"));
            });
            ok &= capture(kCrm, file("crm-charts"), [empty](QQuickItem* root) {
                pressShown(root, QStringLiteral("chartsButton"));
                waitForShown(root, empty ? QStringLiteral("chartsEmpty") : QStringLiteral("monthlyChart"));
            });
            // Goes on to the next theme; a return here would lose the dark pictures of the empty
            // views.
            if (empty)
                continue;
            ok &= capture(pageOf(QStringLiteral("ct_1")), file("crm-contact"),
                          [](QQuickItem* root) { waitForShown(root, QStringLiteral("documentLine0")); });
            // Scrolled to its end: the documents and the exchanges, the header collapsed.
            ok &= capture(pageOf(QStringLiteral("ct_1")), file("crm-contact-history"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("documentLine0"));
                if (QQuickItem* flick = waitForShown(root, QStringLiteral("contactFlick")))
                    flick->setProperty("contentY", std::max(0.0, flick->property("contentHeight").toReal() -
                                                                     flick->height()));
            });
            ok &= capture(pageOf(bareId), file("crm-contact-bare"),
                          [](QQuickItem* root) { waitForShown(root, QStringLiteral("noInteractions")); });
            ok &= capture(pageOf(QStringLiteral("ct_1")), file("crm-contact-interaction"), [](QQuickItem* root) {
                openInteraction(root, QStringLiteral("Visite du chantier : mesures prises pour la terrasse."));
            });
            ok &= capture(pageOf(QStringLiteral("ct_1")), file("crm-contact-interaction-empty"),
                          [](QQuickItem* root) { openInteraction(root, QString()); });
            ok &= capture(pageOf(QStringLiteral("ct_1")), file("crm-contact-notes"), [](QQuickItem* root) {
                pressShown(root, QStringLiteral("editNotesButton"));
                waitForShown(root, QStringLiteral("notesEditor"));
            });
            // An id that no contact has, for the page's message when nothing is found.
            ok &= capture(pageOf(QStringLiteral("inconnu")), file("crm-contact-not-found"),
                          [](QQuickItem* root) { waitForShown(root, QStringLiteral("notFoundText")); });
        }
    };
    pictures(false);

    // Without contacts: the empty board and charts.
    Json none = Json::object();
    none["contacts"] = Json::array();
    // The reply is replaced before the refresh, which would otherwise bring the same contacts
    // back. The store itself is left as it was.
    peer.replyOk(QStringLiteral("crm.list"), none);
    registry.crm().refresh();
    if (!QTest::qWaitFor([&] { return registry.crm().contacts().isEmpty() && !registry.crm().isLoading(); },
                         10000))
        qWarning("[screenshots] the CRM contacts stayed");
    pictures(true);
    // Done while the peer and the timer still exist, as both are locals of this function.
    registry.tearDown();
    return ok;
}
