// ChatProvider: the events that the daemon pushes while agents and scheduled
// tasks work, turned into messages and tool chips, and the progress of long
// tool runs.

#include "chat_provider.h"

#include "core/models/reply_shape.h"

#include "core/log.h"
#include "core/platform/url_launcher.h"
#include "core/text_cut.h"

#include <algorithm>
#include <cmath>

namespace {

// Applies the daemon's pushed events to the conversation. _handlePushEvent picks the branch by
// event type; each branch reads its payload members first and touches the message model
// afterwards, so a member of the wrong type throws while the conversation is still intact. Tool
// and task steps become chips that later events find again by name. Progress is not stored apart:
// its text is the detail of a report_progress chip, and its fraction is parsed back out of that
// text. Only the opening of an authorisation page waits, so it alone has to check afterwards that
// its conversation is still shown.
constexpr QStringView kClass = u"ChatProvider";
const QString kExecuting = QStringLiteral("executing");
const QString kProgressTool = QStringLiteral("report_progress");
const QString kDefaultTaskName = QStringLiteral("Automatisation");
constexpr int kTaskErrorMax = 120;
constexpr int kShortDetailMax = 40;

// Treats a JSON null like a missing member. The pointer returned points into `object` and is valid
// only as long as that value lives unchanged.
const Json* presentValue(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An optional text member: absent or null gives nullopt; another type
// throws ReplyShape::Error.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    if (!presentValue(object, key))
        return std::nullopt;
    return ReplyShape::text(object, key);
}

// An object member; absent or null gives nullptr.
const Json* optionalObject(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The message carries the key and the type found, for example "args" is string, expected
    // object.
    if (!it->is_object())
        throw ReplyShape::Error(std::string("\"") + key + "\" is " + it->type_name() +
                                ", expected object");
    return &*it;
}

// Markdown that shows `text` as it is (a pushed address in a message).
QString escapeMarkdown(const QString& text)
{
    // The backslash is in the set too; otherwise one already in the text could combine with the
    // character after it. For example a_b becomes a\_b.
    static const QString special = QStringLiteral("\\`*_{}[]()<>#!|~");
    QString out;
    // Twice the length is the worst case, where each character gets a backslash.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

// An address that cannot end a Markdown link destination early.
QString linkDestination(const QUrl& url)
{
    QString encoded = QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
    encoded.replace(u'(', QLatin1String("%28")).replace(u')', QLatin1String("%29"));
    encoded.replace(u'\\', QLatin1String("%5C")).replace(u' ', QLatin1String("%20"));
    return encoded;
}

} // namespace

void ChatProvider::_handlePushEvent(const Json& event)
{
    const QString type = JsonUtil::textOr(event, "event_type");
    static const QStringList handled{
        QStringLiteral("google.auth_required"),
        QStringLiteral("microsoft.auth_required"),
        QStringLiteral("model.escalated"),
        QStringLiteral("scheduled_task.started"),
        QStringLiteral("scheduled_task.completed"),
        QStringLiteral("scheduled_task.error"),
        QStringLiteral("tool.use"),
    };
    if (!handled.contains(type))
        return; // "tool.done" and every other type: nothing changes

    // Static, so that `p` can refer to it. An event without payload then takes the same path as
    // one with an empty object and gets the defaults.
    static const Json emptyPayload = Json::object();
    const Json* payload = optionalObject(event, "payload");
    const Json& p = payload ? *payload : emptyPayload;

    // Events of an agent at work belong to the exchange in flight; while
    // only exchanges that are no longer shown are in flight, they are theirs.
    const bool agentEvent = !type.startsWith(QLatin1String("scheduled_task."));
    // Scheduled tasks run apart from the exchanges, so their events pass even while agent events
    // are dropped.
    if (agentEvent && onlyStaleExchangesInFlight()) {
        Log::line(
            kClass,
            QStringLiteral("Événement %1 d'un échange qui n'est plus affiché : ignoré").arg(type));
        return;
    }

    if (type.endsWith(QLatin1String(".auth_required"))) {
        onAuthRequired(p);
        return;
    }
    if (type == QLatin1String("tool.use")) {
        onToolUse(p);
        return;
    }
    if (type == QLatin1String("model.escalated")) {
        // The chip starts as "done" because no handled event would end it later.
        _append(ChatMessage::toolUse(QStringLiteral("model_escalated"), QStringLiteral("done"),
                                     optionalText(p, "reason")));
        notify();
        return;
    }

    // The name is also the key by which the completed and error events find the chip that the
    // started event added. The default has to be the same for all three, or the chip of an unnamed
    // task would stay at "executing".
    const QString name = ReplyShape::text(p, "name", kDefaultTaskName);
    if (type == QLatin1String("scheduled_task.started")) {
        _append(ChatMessage::toolUse(name, kExecuting));
    } else if (type == QLatin1String("scheduled_task.completed")) {
        const QString reply = ReplyShape::text(p, "reply");
        _updateToolStatus(name, QStringLiteral("done"));
        // An empty reply only turns the chip to "done": no message is added and nothing is saved.
        if (!reply.isEmpty()) {
            _append(ChatMessage::agent(QStringLiteral("⚡ **") + name + QStringLiteral("**\n\n") +
                                       reply));
            _saveHistory();
        }
    } else { // scheduled_task.error
        const QString error = ReplyShape::text(p, "error", QStringLiteral("Erreur inconnue"));
        _updateToolStatus(name, QStringLiteral("error"));
        // The limit of 120 applies to the error text alone; the task's name comes on top.
        _append(ChatMessage::error(QStringLiteral("⚡ ") + name + QStringLiteral(" : ") +
                                   TextCut::shorten(error, kTaskErrorMax, kTaskErrorMax)));
    }
    notify();
}

void ChatProvider::onAuthRequired(const Json& payload)
{
    const QString text =
        ReplyShape::text(payload, "message", QStringLiteral("Autorisation requise"));
    const QString address = ReplyShape::text(payload, "auth_url");
    if (!address.isEmpty()) {
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()) {
            // Started without waiting. The text and the address are passed by value because the
            // coroutine can outlive this call.
            openAuthorisation(text, url);
            return;
        }
        // Only an https address is opened or offered as a link.
        Log::line(kClass,
                  QStringLiteral("Adresse d'autorisation refusée (pas une adresse https) : ") +
                      TextCut::shorten(address, 80, 80));
    }
    _append(ChatMessage::agent(text));
    notify();
}

QCoro::Task<> ChatProvider::openAuthorisation(QString text, QUrl url)
{
    // This object may be destroyed while the launcher is awaited. After each co_await, `self` must
    // be tested before any member is used.
    QPointer<ChatProvider> self(this);
    // The account and session at the start, compared again after the wait so that the link does
    // not land in another conversation.
    const QString uid = currentUid();
    const QString session = m_sessionId;
    bool opened = false;
    try {
        UrlLauncher& launcher = UrlLauncher::instance();
        opened = co_await launcher.launch(url, UrlLauncher::Mode::externalApplication);
        // The second mode is tried only when the first reports false. An exception skips it, but
        // `opened` stays false, so the message with the link is still shown.
        if (!opened && self)
            opened = co_await launcher.launch(url, UrlLauncher::Mode::inAppBrowserView);
    } catch (const std::exception& e) {
        if (self)
            Log::line(kClass, QStringLiteral("Ouverture du navigateur en échec : ") +
                                  QString::fromUtf8(e.what()));
    }
    if (!self || opened)
        co_return;
    if (uid != currentUid() || session != m_sessionId)
        co_return; // another conversation is shown by now
    // The address appears twice, each time protected for its place: encoded as a link destination,
    // then escaped as plain text to copy.
    _append(ChatMessage::agent(
        text + QStringLiteral("\n\n👉 **[Cliquer ici pour autoriser dans le navigateur](") +
        linkDestination(url) +
        QStringLiteral(")**\n\nSi rien ne s'ouvre, copie ce lien dans ton navigateur :\n\n") +
        escapeMarkdown(url.toString(QUrl::FullyEncoded))));
    notify();
}

void ChatProvider::onToolUse(const Json& payload)
{
    const QString name = ReplyShape::text(payload, "name", QStringLiteral("outil"));
    const QString status = ReplyShape::text(payload, "status", kExecuting);
    const std::optional<QString> image = optionalText(payload, "image_b64");
    const Json* args = optionalObject(payload, "args");

    // Only "executing" adds a chip; any other status changes an existing one.
    if (status != kExecuting) {
        static const QStringList known{QStringLiteral("done"), QStringLiteral("error")};
        // An unknown status is logged but still applied to the chip.
        if (!known.contains(status))
            Log::line(kClass,
                      QStringLiteral("Statut d'outil inconnu « %1 » pour %2").arg(status, name));
        _updateToolStatus(name, status, image);
        notify();
        return;
    }

    // Every read is done before the conversation changes.
    const std::optional<QString> detail = args ? executingDetail(name, *args) : std::nullopt;
    if (name == kProgressTool && args) {
        // At most one progress chip at a time.
        for (int row = m_model.count() - 1; row >= 0; --row) {
            // Going from the last row up, a removal shifts only rows already visited, so the
            // remaining indexes stay right.
            if (m_model.at(row).isTool(kProgressTool))
                m_model.remove(row);
        }
    }
    ChatMessage step = ChatMessage::toolUse(name, kExecuting, detail);
    // The id has to be taken before `step` is moved into the model. It lets the end of the
    // exchange finish this chip and leave those of others alone.
    if (Exchange* owner = stepOwner())
        owner->toolIds.append(step.id());
    _append(std::move(step));
    notify();
}

std::optional<QString> ChatProvider::executingDetail(const QString& name, const Json& args) const
{
    if (name == kProgressTool) {
        const Json* found = presentValue(args, "found");
        const Json* total = presentValue(args, "total");
        const QString label = ReplyShape::text(args, "label", QStringLiteral("éléments"));
        if (!found || !total)
            return std::nullopt;
        // Gives for example "3/10 éléments". currentProgressValue parses this form, so the slash
        // and the space before the label must stay.
        return ReplyShape::asText(*found) + u'/' + ReplyShape::asText(*total) + u' ' + label;
    }
    if (name == QLatin1String("image_generate")) {
        const std::optional<QString> prompt = optionalText(args, "prompt");
        if (!prompt)
            return std::nullopt;
        return TextCut::shorten(*prompt, kShortDetailMax, kShortDetailMax);
    }
    // All three are read before one is chosen, so a wrong type in any of them throws even when the
    // file name wins. The order of preference is filename, path, url.
    const std::optional<QString> filename = optionalText(args, "filename");
    const std::optional<QString> path = optionalText(args, "path");
    const std::optional<QString> address = optionalText(args, "url");
    if (filename)
        return filename;
    if (path) {
        // Cuts at both kinds of separator: "C:\dir/a\b.txt" gives "a\b.txt", then "b.txt". Without
        // a separator lastIndexOf gives -1, so mid(0) keeps the whole text.
        const QString afterSlash = path->mid(path->lastIndexOf(u'/') + 1);
        return afterSlash.mid(afterSlash.lastIndexOf(u'\\') + 1);
    }
    if (address) {
        const QUrl url(*address, QUrl::StrictMode);
        if (url.isValid())
            return url.host();
        return TextCut::shorten(*address, kShortDetailMax, kShortDetailMax);
    }
    return std::nullopt;
}

void ChatProvider::_updateToolStatus(const QString& name, const QString& status,
                                     const std::optional<QString>& imageB64)
{
    // Without a chip of that name nothing happens; no chip is created for a late status.
    const int row = lastToolRow(name);
    if (row < 0)
        return;
    ChatMessage updated = m_model.at(row).withStatus(status);
    // An absent or empty image leaves the chip's image as it was.
    if (imageB64 && !imageB64->isEmpty())
        updated = updated.withImage(*imageB64);
    m_model.replace(row, std::move(updated));
}

std::optional<QString> ChatProvider::currentProgressDetail() const
{
    const int row = lastToolRow(kProgressTool);
    if (row < 0)
        return std::nullopt;
    return m_model.at(row).toolDetail();
}

// For "3/10 éléments" the part before the slash gives 3, the part up to the next space gives 10,
// and the result is 0.3.
std::optional<double> ChatProvider::currentProgressValue() const
{
    const std::optional<QString> detail = currentProgressDetail();
    if (!detail)
        return std::nullopt;
    const qsizetype slash = detail->indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QString after = detail->mid(slash + 1).trimmed();
    bool doneOk = false;
    bool totalOk = false;
    const double done = detail->left(slash).trimmed().toDouble(&doneOk);
    // Without a label indexOf gives -1, and left(-1) returns the whole text, so "3/10" is read
    // too.
    const double total = after.left(after.indexOf(u' ')).toDouble(&totalOk);
    if (!doneOk || !totalOk || total == 0 || !std::isfinite(done) || !std::isfinite(total))
        return std::nullopt;
    // A count beyond the total, such as 12/10, shows as 1.0, and a negative one as 0.0.
    return std::clamp(done / total, 0.0, 1.0);
}

QVariant ChatProvider::currentProgressDetailForQml() const
{
    const std::optional<QString> detail = currentProgressDetail();
    return detail ? QVariant(*detail) : QVariant();
}

QVariant ChatProvider::currentProgressValueForQml() const
{
    const std::optional<double> value = currentProgressValue();
    // The optional is tested, not the number, so a progress of 0 stays distinct from no progress.
    return value ? QVariant(*value) : QVariant();
}
