/*
 * Reads one exchange from a reply and words its date and kind for display. Both entry points go
 * through one template, which has each known member converted by a callback and leaves the default
 * where a member never reaches it. The labels are worked out from the stored kind and date at each
 * call, with nothing cached.
 */
#include "crm_interaction.h"

#include "core/clock.h"
#include "core/models/wire_read.h"
#include "core/services/formats.h"

#include <QTimeZone>

namespace {

// The values index kInteractionKeys, so the two must keep the same order; a key missing from the
// table would leave an empty name at its end.
enum InteractionKey { Kind, Content, DateUnix, Id, InteractionKeyCount };
constexpr std::string_view kInteractionKeys[InteractionKeyCount] = {"kind", "content", "date_unix",
                                                                    "id"};

} // namespace

CrmInteraction CrmInteraction::fromJson(const Json& object)
{
    return readFrom(object);
}

CrmInteraction CrmInteraction::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

template <class Value>
CrmInteraction CrmInteraction::readFrom(const Value& object)
{
    CrmInteraction i;
    const auto read = [&i](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Kind:
            i.m_kind = WireRead::word(v, key);
            break;
        case Content:
            i.m_content = WireRead::text(v, key);
            break;
        case DateUnix:
            i.m_dateUnix = WireRead::wholeInteger(v, key, -WireRead::kMaxUnixSeconds,
                                                  WireRead::kMaxUnixSeconds);
            break;
        case Id:
            WireRead::text(v, key); // read for its type, not kept
            break;
        }
    };
    WireRead::forEachMember(object, "(interaction)", kInteractionKeys, InteractionKeyCount, read);
    return i;
}

QString CrmInteraction::dateLabel() const
{
    return dateLabelAt(Clock::now());
}

QString CrmInteraction::dateLabelAt(const QDateTime& now) const
{
    if (m_dateUnix == 0)
        return QString();
    // Whole units, rounded toward zero: 119 s give 1 minute and read "À l'instant", 120 s read "Il
    // y a 2 min". A future date gives a zero or negative count, which the first test catches.
    const qint64 elapsed = now.toSecsSinceEpoch() - m_dateUnix;
    const qint64 minutes = elapsed / 60;
    const qint64 hours = elapsed / 3600;
    const qint64 days = elapsed / 86400;
    if (minutes < 2)
        return QStringLiteral("À l'instant");
    if (minutes < 60)
        return QStringLiteral("Il y a %1 min").arg(minutes);
    if (hours < 24)
        return QStringLiteral("Il y a %1h").arg(hours);
    if (days < 7)
        return QStringLiteral("Il y a %1j").arg(days);
    // The zone of now decides which calendar day is shown.
    return Formats::shortDate(QDateTime::fromSecsSinceEpoch(m_dateUnix, now.timeZone()).date());
}

QString CrmInteraction::kindLabelOf(const QString& kind)
{
    if (kind == QLatin1String("email"))
        return QStringLiteral("📧 Email");
    if (kind == QLatin1String("appel"))
        return QStringLiteral("📞 Appel");
    if (kind == QLatin1String("rdv"))
        return QStringLiteral("📅 RDV");
    if (kind == QLatin1String("devis"))
        return QStringLiteral("📄 Devis");
    if (kind == QLatin1String("autre"))
        return QStringLiteral("💬 Autre");
    return QStringLiteral("\U0001F5D2 Note");
}
