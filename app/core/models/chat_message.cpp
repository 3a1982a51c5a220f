/*
 * Builds conversation entries and moves them to and from their stored JSON form. The four
 * factories stamp a new entry through the private constructor, which derives the id from the
 * timestamp; fromJson uses the same constructor and then puts the stored id back. Time is held in
 * whole microseconds, and isoTimestamp and parseIsoTimestamp carry it through text, so a change to
 * the written format has to remain readable by the parser.
 */
#include "chat_message.h"

#include "core/clock.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

namespace {

constexpr qint64 kMicrosPerMs = 1000;

// Rounds towards minus infinity, where C++ division truncates towards zero. For -1500 and 1000 the
// quotient is -1 with a remainder, the signs differ, and the result becomes -2; the rest is then
// 500 and not -500, which isoTimestamp relies on for times before 1970.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A null member counts as a wrong type here and throws, unlike in optionalText.
QString requiredText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        throw ChatMessage::FormatError(std::string("\"") + key + "\" absent");
    if (!it->is_string())
        throw ChatMessage::FormatError(std::string("\"") + key + "\" n'est pas un texte");
    return fromStd(it->get<std::string>());
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw ChatMessage::FormatError(std::string("\"") + key + "\" n'est pas un texte");
    return fromStd(it->get<std::string>());
}

} // namespace

QString wireName(ChatMessageType type)
{
    switch (type) {
    case ChatMessageType::user:
        return QStringLiteral("user");
    case ChatMessageType::agent:
        return QStringLiteral("agent");
    case ChatMessageType::toolUse:
        return QStringLiteral("toolUse");
    case ChatMessageType::error:
        return QStringLiteral("error");
    }
    return {};
}

// Searches by calling wireName on each type, so the spelling lives in one place; the match is
// case-sensitive. A new type has to be added to this list as well, or its stored messages are
// refused as unknown.
std::optional<ChatMessageType> chatMessageTypeFromWire(const QString& name)
{
    for (ChatMessageType t : {ChatMessageType::user, ChatMessageType::agent,
                              ChatMessageType::toolUse, ChatMessageType::error}) {
        if (wireName(t) == name)
            return t;
    }
    return std::nullopt;
}

ChatMessage::ChatMessage(ChatMessageType type, QString text, qint64 micros)
    : m_id(QString::number(micros)), m_text(std::move(text)), m_type(type),
      m_timestampMicros(micros)
{
}

ChatMessage ChatMessage::user(const QString& text, const QStringList& images)
{
    ChatMessage m(ChatMessageType::user, text, Clock::wallMicros());
    if (!images.isEmpty())
        m.m_images = images;
    return m;
}

ChatMessage ChatMessage::agent(const QString& text)
{
    return ChatMessage(ChatMessageType::agent, text, Clock::wallMicros());
}

ChatMessage ChatMessage::error(const QString& text)
{
    return ChatMessage(ChatMessageType::error, text, Clock::wallMicros());
}

ChatMessage ChatMessage::toolUse(const QString& name, const QString& status,
                                 const std::optional<QString>& detail)
{
    ChatMessage m(ChatMessageType::toolUse, name, Clock::wallMicros());
    // The constructor left the bare microseconds in m_id; they become the tail of the new id.
    m.m_id = QStringLiteral("tool_") + name + u'_' + m.m_id;
    m.m_toolStatus = status;
    m.m_toolDetail = detail;
    return m;
}

ChatMessage ChatMessage::withStatus(const QString& status) const
{
    // Id and timestamp are copied too, so the changed step still stands for the same entry.
    ChatMessage copy = *this;
    copy.m_toolStatus = status;
    return copy;
}

ChatMessage ChatMessage::withImage(const QString& imageB64) const
{
    ChatMessage copy = *this;
    copy.m_imageB64 = imageB64;
    return copy;
}

QDateTime ChatMessage::timestamp() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_timestampMicros, kMicrosPerMs));
}

Json ChatMessage::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(m_id);
    out["text"] = toStd(m_text);
    out["type"] = toStd(wireName(m_type));
    if (m_toolStatus)
        out["toolStatus"] = toStd(*m_toolStatus);
    if (m_toolDetail)
        out["toolDetail"] = toStd(*m_toolDetail);
    out["timestamp"] = toStd(isoTimestamp(m_timestampMicros));
    return out;
}

ChatMessage ChatMessage::fromJson(const Json& object)
{
    if (!object.is_object())
        throw FormatError("le message n'est pas un objet");
    const QString id = requiredText(object, "id");
    const QString text = requiredText(object, "text");
    const QString typeName = requiredText(object, "type");
    const QString stamp = requiredText(object, "timestamp");
    const auto type = chatMessageTypeFromWire(typeName);
    if (!type)
        throw FormatError("type inconnu : " + typeName.toStdString());
    const auto micros = parseIsoTimestamp(stamp);
    if (!micros)
        throw FormatError("horodatage illisible : " + stamp.toStdString());

    ChatMessage m(*type, text, *micros);
    // Replaces the id that the constructor made from the timestamp; the prefix of a tool step's id
    // would otherwise be lost.
    m.m_id = id;
    m.m_toolStatus = optionalText(object, "toolStatus");
    m.m_toolDetail = optionalText(object, "toolDetail");
    return m;
}

QString ChatMessage::isoTimestamp(qint64 micros)
{
    const qint64 ms = floorDiv(micros, kMicrosPerMs);
    // Within 0 to 999 thanks to the floor, also for negative micros.
    const int subMs = int(micros - ms * kMicrosPerMs);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate d = local.date();
    const QTime t = local.time();
    QString out = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                      .arg(d.year(), 4, 10, QLatin1Char('0'))
                      .arg(d.month(), 2, 10, QLatin1Char('0'))
                      .arg(d.day(), 2, 10, QLatin1Char('0'))
                      .arg(t.hour(), 2, 10, QLatin1Char('0'))
                      .arg(t.minute(), 2, 10, QLatin1Char('0'))
                      .arg(t.second(), 2, 10, QLatin1Char('0'))
                      .arg(t.msec(), 3, 10, QLatin1Char('0'));
    if (subMs != 0)
        out += QStringLiteral("%1").arg(subMs, 3, 10, QLatin1Char('0'));
    return out;
}

std::optional<qint64> ChatMessage::parseIsoTimestamp(const QString& text)
{
    // Extended or basic form; T or a space between date and time; any
    // number of fraction digits; Z or an offset, else local time.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Groups for parts that were left out are empty and count as 0, so a date alone means
    // midnight.
    auto number = [&m](int group) {
        return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt();
    };

    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern checks only the number of digits; month 13 or hour 24 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    // Microseconds, rounded from the digits beyond the sixth.
    QString fraction = m.captured(7);
    qint64 micros = 0;
    if (!fraction.isEmpty()) {
        // Only the seventh digit decides the rounding: "1234567" gives 123456 + 1 = 123457, while
        // "12" is padded to 120000. "9999999" gives 1000000, which carries into the next second in
        // the final sum.
        const bool roundUp = fraction.size() > 6 && fraction.at(6) >= u'5';
        fraction = fraction.left(6).leftJustified(6, u'0');
        micros = fraction.toLongLong() + (roundUp ? 1 : 0);
    }

    qint64 secs = 0;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        if (!local.isValid())
            return std::nullopt;
        secs = local.toSecsSinceEpoch();
    } else {
        secs = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
        if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) != 0) {
            // With the colon gone, "+02:00" becomes "0200" and 7200 seconds; "+02" leaves the
            // minutes empty, which toInt reads as 0.
            const QString digits = zone.mid(1).remove(u':');
            const int offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
            // A plus sign means the written time is ahead of UTC, so the offset comes off:
            // 14:00+02:00 is 12:00 UTC. A minus sign adds it.
            secs -= zone.at(0) == u'+' ? offset : -offset;
        }
    }
    // The fraction counts forward before 1970 too: secs = -1 and micros = 500000 give -500000.
    return secs * 1000000 + micros;
}
