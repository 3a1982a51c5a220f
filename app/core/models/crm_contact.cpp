#include "crm_contact.h"

#include "core/models/wire_read.h"
#include "core/models/reply_shape.h"

#include <limits>

namespace {

constexpr qint64 kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

qint64 unixSeconds(const Json& v, std::string_view key)
{
    return WireRead::wholeInteger(v, key, -WireRead::kMaxUnixSeconds, WireRead::kMaxUnixSeconds);
}

enum InteractionKey { IKind, IContent, IDateUnix, IId, InteractionKeyCount };
constexpr std::string_view kInteractionKeys[InteractionKeyCount] = {"kind", "content", "date_unix",
                                                                    "id"};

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

QVariant optionalForQml(const std::optional<qint64>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace

CrmInteraction CrmInteraction::fromJson(const Json& object)
{
    CrmInteraction i;
    const auto read = [&i](int index, std::string_view key, const Json& v) {
        switch (index) {
        case IKind:
            i.m_kind = WireRead::text(v, key);
            break;
        case IContent:
            i.m_content = WireRead::text(v, key);
            break;
        case IDateUnix:
            i.m_dateUnix = unixSeconds(v, key);
            break;
        case IId:
            WireRead::text(v, key); // read for its type, not kept
            break;
        }
    };
    WireRead::forEachMember(object, "(interaction)", kInteractionKeys, InteractionKeyCount, read);
    return i;
}

CrmContact CrmContact::fromJson(const Json& object)
{
    CrmContact c;
    const auto read = [&c](int index, std::string_view key, const Json& v) {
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
            c.m_status = WireRead::text(v, key);
            break;
        case TypeRelation:
            c.m_typeRelation = WireRead::text(v, key);
            break;
        case Categorie:
            c.m_categorie = WireRead::text(v, key);
            break;
        case Tags:
            if (!v.is_array())
                WireRead::fail(key, "liste", v);
            c.m_tags = ReplyShape::elementsAsText(v);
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
            c.m_interactionCount = int(WireRead::wholeInteger(v, key, kIntMin, kIntMax));
            break;
        case Interactions:
            if (!v.is_array())
                WireRead::fail(key, "liste", v);
            c.m_interactions.reserve(qsizetype(v.size()));
            for (const Json& element : v)
                c.m_interactions.append(CrmInteraction::fromJson(element));
            break;
        case Extra:
            if (!v.is_object())
                WireRead::fail(key, "objet", v);
            c.m_extra = v;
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
    const QString name = (m_firstName + QLatin1Char(' ') + m_lastName).trimmed();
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
    return ReplyShape::objects(Json::array({m_extra})).value(0).toMap();
}
