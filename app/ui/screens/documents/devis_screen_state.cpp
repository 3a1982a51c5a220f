/*
 * Carries the document screen's actions to the documents holder and the daemon, and turns what
 * comes back into texts and rows for QML. Duplicating and converting wait for the new document and
 * announce its number; cancelling and removing are handed over without looking at the outcome.
 * Reminders go in steps: reminderRows() lists the late invoices, sendReminders() asks the daemon
 * for drafts, remindersResult() shapes the reply and remindersDone hands it to QML. The state
 * stays busy from the request until finishReminders(), or until a failure.
 */
#include "devis_screen_state.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/platform/link_policy.h"
#include "core/platform/url_launcher.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"
#include "core/services/formats.h"

#include <cmath>

namespace {

// A member as the rows show it: text as it is, a number in its plain form,
// absent or null as nothing.
QString shown(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return fromStd(it->get<std::string>());
    if (it->is_number_integer() || it->is_number_unsigned())
        return JsonUtil::dump(*it);
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // A whole number sent as a float loses its decimals: 12.0 equals its truncation and shows
        // as "12", while 12.5 does not and goes to shortestDecimal().
        return std::trunc(d) == d ? Formats::fixed(d, 0) : Formats::shortestDecimal(d);
    }
    // Booleans, arrays and objects appear as JSON text rather than vanish.
    return JsonUtil::dump(*it);
}

// One element that is not an object refuses the whole list; shown() would otherwise find no member
// in it and give a row of blanks.
const Json& objectsOf(const Json& result, const char* key)
{
    const Json& list = ReplyShape::list(result, key);
    for (const Json& element : list) {
        if (!element.is_object())
            throw ReplyShape::Error(std::string("\"") + key + "\" : objets attendus");
    }
    return list;
}

const QString kSeparator = QStringLiteral("  •  ");

} // namespace

DevisScreenState::DevisScreenState(QObject* parent)
    : DevisScreenState(HolderRegistry::instance().devis(), HolderRegistry::instance().daemon(),
                       parent)
{
}

DevisScreenState::DevisScreenState(DevisProvider& devis, DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_devis(&devis), m_daemon(&daemon)
{
}

void DevisScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

// --- card actions ---

void DevisScreenState::duplicate(const QString& id)
{
    _duplicate(id);
}

// `id` is taken by value because a reference could dangle once the coroutine is suspended and the
// caller has returned.
QCoro::Task<> DevisScreenState::_duplicate(QString id)
{
    if (!m_devis)
        co_return;
    QPointer<DevisScreenState> self(this);
    const std::optional<DevisDocument> copy = co_await m_devis->duplicateDocument(id);
    // Without a copy nothing is said here, and the test of `self` comes first because the screen
    // can close during the wait.
    if (self && copy)
        Q_EMIT message(QStringLiteral("Copie créée : ") + copy->numero(), QString());
}

void DevisScreenState::convert(const QString& id, int echeanceJours)
{
    _convert(id, echeanceJours);
}

// Works as _duplicate() does, `id` by value included; `days` goes to the holder unchanged.
QCoro::Task<> DevisScreenState::_convert(QString id, int days)
{
    if (!m_devis)
        co_return;
    QPointer<DevisScreenState> self(this);
    const std::optional<DevisDocument> invoice = co_await m_devis->convertToFacture(id, days);
    if (self && invoice)
        Q_EMIT message(QStringLiteral("Facture %1 créée").arg(invoice->numero()), QString());
}

void DevisScreenState::cancel(const QString& id)
{
    if (!m_devis)
        return;
    Json fields = Json::object();
    // The same text DevisListModel::actionsFor() compares with: a document bearing it no longer
    // offers cancellation.
    fields["status"] = "annulée";
    m_devis->updateDocument(id, fields);
}

void DevisScreenState::remove(const QString& id)
{
    if (m_devis)
        m_devis->deleteDocument(id);
}

// --- reminders ---

QString DevisScreenState::reminderSubtitle(const DevisDocument& invoice, qint64 nowSeconds)
{
    // Integer division keeps whole days: with 86400 seconds in a day, 200000 seconds late gives 2.
    // An invoice without a due date counts as 0.
    const qint64 late = invoice.echeanceUnix() ? std::llabs(nowSeconds - *invoice.echeanceUnix()) /
                                                     DevisDocument::kSecondsPerDay
                                               : 0;
    return Formats::moneyFr(invoice.totalTtc()) + kSeparator + invoice.clientEmail() + kSeparator +
           QStringLiteral("%1 j de retard").arg(late);
}

QVariantList DevisScreenState::reminderRows() const
{
    QVariantList rows;
    if (!m_devis)
        return rows;
    // Read once, so that all rows count their delay from the same instant.
    const qint64 now = Clock::now().toSecsSinceEpoch();
    for (const DevisDocument& invoice : m_devis->facturesEnRetardAvecEmail()) {
        rows.append(QVariantMap{{QStringLiteral("title"),
                                 invoice.numero() + QStringLiteral(" · ") + invoice.clientNom()},
                                {QStringLiteral("subtitle"), reminderSubtitle(invoice, now)}});
    }
    return rows;
}

// Works from the reply alone, without the local documents. Throws ReplyShape::Error when a list
// does not hold objects, which _sendReminders() turns into a message.
QVariantMap DevisScreenState::remindersResult(const Json& reply)
{
    const Json& result = ReplyShape::result(reply);
    QVariantList drafts;
    for (const Json& d : objectsOf(result, "drafts")) {
        const QString link = shown(d, "draft_link");
        // A draft whose link is refused keeps its row, with an empty link.
        drafts.append(QVariantMap{
            {QStringLiteral("title"),
             shown(d, "numero") + QStringLiteral(" · ") + shown(d, "client_nom")},
            {QStringLiteral("subtitle"), shown(d, "to") + kSeparator + shown(d, "jours_retard") +
                                             QStringLiteral(" j de retard")},
            {QStringLiteral("link"), isOpenable(link) ? link : QString()}});
    }
    QVariantList errors;
    for (const Json& e : objectsOf(result, "errors")) {
        errors.append(QVariantMap{
            {QStringLiteral("title"), shown(e, "numero") + QStringLiteral(" · ") + shown(e, "to")},
            {QStringLiteral("subtitle"), shown(e, "error")}});
    }
    // Counts the drafts only: 3 drafts and 1 error give "3 brouillon(s) créé(s)".
    return {{QStringLiteral("title"), QStringLiteral("%1 brouillon(s) créé(s)").arg(drafts.size())},
            {QStringLiteral("drafts"), drafts},
            {QStringLiteral("errors"), errors}};
}

void DevisScreenState::sendReminders()
{
    // m_busy is still set after a successful reply, until finishReminders(), so a second request
    // cannot start while the first result is being dealt with.
    if (m_busy || !m_daemon)
        return;
    _sendReminders();
}

QCoro::Task<> DevisScreenState::_sendReminders()
{
    QPointer<DevisScreenState> self(this);
    setBusy(true);
    QVariantMap result;
    QString failure;
    try {
        const Json reply = co_await m_daemon->sendMcpRequest(QStringLiteral("devis.send_reminders"),
                                                             Json::object());
        result = remindersResult(reply);
    } catch (const ReplyShape::Error& e) {
        // The detail goes to the log and the user gets a fixed text; other failures show their own
        // message.
        Log::line(u"DevisScreen", QStringLiteral("Réponse inattendue de devis.send_reminders : ") +
                                      QString::fromUtf8(e.what()));
        failure = QStringLiteral("Réponse illisible du daemon");
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        // No result follows a failure, so finishReminders() is not waited for and the state is
        // freed here.
        setBusy(false);
        Q_EMIT message(QStringLiteral("Erreur : ") + failure, QStringLiteral("error"));
        co_return;
    }
    // Busy is left set on purpose: the receiver has to call finishReminders() when it is done, or
    // no further reminders can be sent.
    Q_EMIT remindersDone(result);
}

void DevisScreenState::finishReminders()
{
    setBusy(false);
}

bool DevisScreenState::isOpenable(const QString& url)
{
    return LinkPolicy::isSecureWebAddress(url);
}

void DevisScreenState::openLink(const QString& url)
{
    // Tested again although remindersResult() already filters, because this method takes whatever
    // text its caller passes. The log line leaves the address out.
    if (!isOpenable(url)) {
        Log::line(u"DevisScreen", QStringLiteral("Lien refusé (https seulement)"));
        return;
    }
    // StrictMode makes a malformed address invalid instead of letting QUrl repair it into
    // something else.
    UrlLauncher::instance().launch(QUrl(url, QUrl::StrictMode),
                                   UrlLauncher::Mode::externalApplication);
}
