#include "daemon_frame.h"

#include "core/json_writer.h"
#include "core/request_error.h"

namespace {
// A kept buffer grown past this for a large request is given back after it.
constexpr size_t kKeptTextCapacity = 64 * 1024;

DaemonFrame malformed(const QString& error)
{
    DaemonFrame frame;
    frame.error = error;
    return frame;
}

} // namespace

QByteArray DaemonFrame::requestText(const std::string& id, const QString& method, const Json& params)
{
    std::string name;
    appendUtf8(name, method);
    // Written into a buffer this thread keeps (then copied once, into the
    // bytes that the socket frames).
    thread_local std::string text;
    struct Trim {
        ~Trim()
        {
            if (text.capacity() > kKeptTextCapacity)
                std::string().swap(text);
        }
    } trim;
    text.clear();
    text += "{\"id\":";
    JsonWriter::appendString(text, id);
    text += ",\"method\":";
    JsonWriter::appendString(text, name);
    text += ",\"params\":";
    JsonWriter::append(text, params);
    text += '}';
    return QByteArray(text.data(), qsizetype(text.size()));
}

DaemonFrame DaemonFrame::read(const QByteArray& utf8)
{
    DaemonFrame frame;
    try {
        frame.object = JsonUtil::parse(utf8);
    } catch (const JsonUtil::ParseError& e) {
        return malformed(RequestError::textOf(e));
    }
    const Json& object = frame.object;
    if (!object.is_object())
        return malformed(QStringLiteral("le message n'est pas un objet JSON"));
    const auto id = object.find("id");
    if (id != object.end() && !id->is_string())
        return malformed(QStringLiteral("\"id\" n'est pas un texte"));
    const auto eventType = object.find("event_type");
    if (eventType != object.end() && !eventType->is_string() && !eventType->is_null())
        return malformed(QStringLiteral("\"event_type\" n'est pas un texte"));

    if (id != object.end())
        frame.id = id->get_ref<const std::string&>();
    if (eventType != object.end()) {
        frame.kind = Kind::Event;
        frame.eventType = eventType->is_string() ? eventType->get<std::string>() : std::string();
    } else {
        frame.kind = Kind::Unhandled;
    }
    return frame;
}

QString DaemonFrame::toolOf(const Json& event)
{
    const auto payload = event.find("payload");
    if (payload == event.end() || payload->is_null())
        return {};
    if (!payload->is_object())
        throw JsonUtil::ParseError("\"payload\" n'est pas un objet");
    const auto tool = payload->find("tool");
    if (tool == payload->end() || tool->is_null())
        return {};
    if (!tool->is_string())
        throw JsonUtil::ParseError("\"tool\" n'est pas un texte");
    return fromStd(tool->get<std::string>());
}
