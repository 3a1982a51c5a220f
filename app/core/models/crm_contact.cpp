/*
 * Reads CRM contacts from JSON and derives the values and labels to show for them. Both entry
 * points share the readFrom template, which stores members by their index in the key table. The
 * label methods that depend on the time take it as an argument, so several labels can be worked
 * out for one moment and one time zone. Follow-up labels go by calendar dates, the last-contact
 * label by elapsed seconds.
 */
#include "crm_contact.h"

#include "core/clock.h"
#include "core/models/crm_status.h"
#include "core/models/reply_shape.h"
#include "core/models/wire_read.h"
#include "core/services/formats.h"

#include <QStringBuilder>
#include <QTimeZone>

#include <limits>

namespace {

// Bounds for interaction_count, widened to qint64; a value within them survives the cast to int
// unchanged.
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

// The bounds are symmetric, so moments before 1970 are accepted as well.
template <class Value>
qint64 unixSeconds(const Value& v, std::string_view key)
{
    return WireRead::wholeInteger(v, key, -WireRead::kMaxUnixSeconds, WireRead::kMaxUnixSeconds);
}

// Same order as kContactKeys, because readFrom switches on these numbers. A new key goes into both
// at the same place, before ContactKeyCount, which sizes the table.
enum ContactKey {
    Id,
    FirstName,
    LastName,
    Company,
    Email,
    Phone,
    Status,
    TypeRelation,
    Categorie,
    Tags,
    Notes,
    LastContactUnix,
    NextFollowupUnix,
    InteractionCount,
    Interactions,
    Extra,
    CreatedAtUnix,
    UpdatedAtUnix,
    ContactKeyCount
};
constexpr std::string_view kContactKeys[ContactKeyCount] = {"id",
                                                            "first_name",
                                                            "last_name",
                                                            "company",
                                                            "email",
                                                            "phone",
                                                            "status",
                                                            "type_relation",
                                                            "categorie",
                                                            "tags",
                                                            "notes",
                                                            "last_contact_unix",
                                                            "next_followup_unix",
                                                            "interaction_count",
                                                            "interactions",
                                                            "extra",
                                                            "created_at_unix",
                                                            "updated_at_unix"};

// An absent value reaches QML as null and not as undefined; a stored 0 stays the number 0 and so
// remains distinct from absent.
QVariant optionalForQml(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace

CrmContact CrmContact::fromJson(const Json& object)
{
    return readFrom(object);
}

CrmContact CrmContact::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

template <class Value>
CrmContact CrmContact::readFrom(const Value& object)
{
    CrmContact c;
    const auto read = [&c](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Id:
            c.m_id = WireRead::text(v, key);
            break;
        case FirstName:
            c.m_firstName = WireRead::text(v, key);
            break;
        case LastName:
            c.m_lastName = WireRead::text(v, key);
            break;
        case Company:
            c.m_company = WireRead::text(v, key);
            break;
        case Email:
            c.m_email = WireRead::text(v, key);
            break;
        case Phone:
            c.m_phone = WireRead::text(v, key);
            break;
        case Status:
            c.m_status = WireRead::word(v, key);
            break;
        case TypeRelation:
            c.m_typeRelation = WireRead::word(v, key);
            break;
        case Categorie:
            c.m_categorie = WireRead::word(v, key);
            break;
        case Tags:
            if (!WireRead::isArray(v))
                WireRead::fail(key, "liste", v);
            c.m_tags = WireRead::words(v);
            break;
        case Notes:
            c.m_notes = WireRead::text(v, key);
            break;
        case LastContactUnix:
            c.m_lastContactUnix = unixSeconds(v, key);
            break;
        case NextFollowupUnix:
            c.m_nextFollowupUnix = unixSeconds(v, key);
            break;
        case InteractionCount:
            // Taken from its own member, independently of how many interactions the list holds.
            c.m_interactionCount = int(WireRead::wholeInteger(v, key, kIntMin, kIntMax));
            break;
        case Interactions:
            if (!WireRead::isArray(v))
                WireRead::fail(key, "liste", v);
            c.m_interactions.reserve(qsizetype(WireRead::sizeOf(v)));
            for (const auto& element : WireRead::elements(v))
                c.m_interactions.append(WireRead::record<CrmInteraction>(element));
            break;
        case Extra:
            if (!WireRead::isObject(v))
                WireRead::fail(key, "objet", v);
            c.m_extra = JsonObjectText::of(v);
            break;
        case CreatedAtUnix:
            c.m_createdAtUnix = unixSeconds(v, key);
            break;
        case UpdatedAtUnix:
            unixSeconds(v, key); // read for its type, not kept
            break;
        }
    };
    WireRead::forEachMember(object, "(contact)", kContactKeys, ContactKeyCount, read);
    return c;
}

QString CrmContact::displayName() const
{
    // The blank is added first and trimmed afterwards: an empty first name with "Martin" gives
    // "Martin", and two empty names give "", so the company stands in, which may be empty too.
    const QString name = QString(m_firstName % QLatin1Char(' ') % m_lastName).trimmed();
    return name.isEmpty() ? m_company : name;
}

QVariant CrmContact::lastContactUnixForQml() const
{
    return optionalForQml(m_lastContactUnix);
}

QVariant CrmContact::nextFollowupUnixForQml() const
{
    return optionalForQml(m_nextFollowupUnix);
}

QVariantList CrmContact::interactionsForQml() const
{
    QVariantList out;
    out.reserve(m_interactions.size());
    for (const CrmInteraction& i : m_interactions)
        out.append(QVariant::fromValue(i));
    return out;
}

QVariantMap CrmContact::extraForQml() const
{
    // objects() is given an array, so the tree is wrapped as its single element and taken out
    // again; on an empty list value(0) yields an invalid QVariant, which toMap() turns into an
    // empty map.
    return ReplyShape::objects(Json::array({m_extra.tree()})).value(0).toMap();
}

QDateTime CrmContact::nowForLabels()
{
    return Clock::now();
}

std::optional<qint64> CrmContact::followupDaysAt(const QDateTime& now) const
{
    if (!m_nextFollowupUnix)
        return std::nullopt;
    // Both dates are taken in the zone of now, and whole calendar days are counted. With now at
    // 23:50 on 9 July and the follow-up at 00:10 on 10 July the result is 1, though only 20
    // minutes lie between; a past date gives a negative number.
    const QDate today = now.date();
    const QDate due = QDateTime::fromSecsSinceEpoch(*m_nextFollowupUnix, now.timeZone()).date();
    return today.daysTo(due);
}

// The tests run from the smallest count up and rely on those before them: days < 7 is left with 2
// to 6, and 7 or more shows the date. Without a follow-up the label is empty.
QString CrmContact::followupLabelAt(const QDateTime& now) const
{
    const std::optional<qint64> days = followupDaysAt(now);
    if (!days)
        return QString();
    if (*days < 0)
        return QStringLiteral("\u26A0 En retard");
    if (*days == 0)
        return QStringLiteral("📅 Aujourd'hui");
    if (*days == 1)
        return QStringLiteral("📅 Demain");
    if (*days < 7)
        return QStringLiteral("📅 Dans %1j").arg(*days);
    return QStringLiteral("📅 ") +
           Formats::shortDate(
               QDateTime::fromSecsSinceEpoch(*m_nextFollowupUnix, now.timeZone()).date());
}

bool CrmContact::isFollowupOverdueAt(const QDateTime& now) const
{
    // The start of the day is passed rather than the moment itself, so the value compared against
    // stays the same all day.
    return isFollowupOverdueFrom(dayStartOf(now));
}

qint64 CrmContact::dayStartOf(const QDateTime& now)
{
    // startOfDay finds the first moment that exists on that date; in zones where a clock change
    // skips midnight this is later than 00:00.
    return now.date().startOfDay(now.timeZone()).toSecsSinceEpoch();
}

QString CrmContact::lastContactLabelAt(const QDateTime& now) const
{
    if (!m_lastContactUnix)
        return QStringLiteral("Jamais contacté");
    // Counts blocks of 86400 elapsed seconds, rounded towards zero: 200000 seconds give 2 and "Il
    // y a 2j". A contact time in the future meets the first test and reads "Aujourd'hui".
    const qint64 days = (now.toSecsSinceEpoch() - *m_lastContactUnix) / 86400;
    if (days <= 0)
        return QStringLiteral("Aujourd'hui");
    if (days == 1)
        return QStringLiteral("Hier");
    if (days < 7)
        return QStringLiteral("Il y a %1j").arg(days);
    // Whole weeks with the rest dropped: 7 days give 1, 29 days give 29 / 7 = 4. From 30 days on
    // the date is shown.
    if (days < 30)
        return QStringLiteral("Il y a %1 sem.").arg(days / 7);
    return Formats::shortDate(
        QDateTime::fromSecsSinceEpoch(*m_lastContactUnix, now.timeZone()).date());
}

// The icon comes first, the label second. The match is exact, so an empty, unknown or differently
// cased id gets the "Pro" pair.
QPair<QString, QString> CrmContact::categorieInfoOf(const QString& categorie)
{
    if (categorie == QLatin1String("artisan"))
        return {QStringLiteral("🔨"), QStringLiteral("Artisan")};
    if (categorie == QLatin1String("commerce"))
        return {QStringLiteral("🛒"), QStringLiteral("Commerce")};
    if (categorie == QLatin1String("hebergement"))
        return {QStringLiteral("🏨"), QStringLiteral("Hébergement")};
    if (categorie == QLatin1String("perso"))
        return {QStringLiteral("👤"), QStringLiteral("Perso")};
    return {QStringLiteral("💼"), QStringLiteral("Pro")};
}

QString CrmContact::statusLabel() const
{
    return CrmStatus::labelOf(m_status);
}
