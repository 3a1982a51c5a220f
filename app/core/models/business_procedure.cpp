/*
 * Reads a procedure from a JSON reply, with fallbacks for fields left out, and words the age of
 * its last update for display.
 */
#include "business_procedure.h"

#include "core/clock.h"
#include "core/models/reply_shape.h"
#include "core/services/formats.h"

const QString BusinessProcedure::kDefaultCategory = QStringLiteral("Général");

BusinessProcedure::BusinessProcedure(QString id, QString name, QString category, QStringList tags,
                                     QString preview, QString content, qint64 updatedAtUnix)
    : m_id(std::move(id)), m_name(std::move(name)), m_category(std::move(category)),
      m_tags(std::move(tags)), m_preview(std::move(preview)), m_content(std::move(content)),
      m_updatedAtUnix(updatedAtUnix)
{
}

BusinessProcedure BusinessProcedure::fromJson(const Json& object)
{
    using ReplyShape::text;
    if (!object.is_object())
        throw ReplyShape::Error(std::string("a procedure is ") + object.type_name() +
                                ", expected object");
    const QString content = text(object, "content");
    // A missing or null preview is replaced by the content, while an empty one is kept as given.
    const bool hasPreview = object.contains("preview") && !object["preview"].is_null();
    std::optional<qint64> updated = ReplyShape::integer(object, "updated_at");
    // The second key is read only when the first yields nothing. With neither, the time becomes 0,
    // for which updatedLabel() returns an empty text.
    if (!updated)
        updated = ReplyShape::integer(object, "updated_at_unix");
    return BusinessProcedure(
        text(object, "id"), text(object, "name"), text(object, "category", kDefaultCategory),
        ReplyShape::elementsAsText(ReplyShape::list(object, "tags")),
        hasPreview ? text(object, "preview") : content, content, updated.value_or(0));
}

QString BusinessProcedure::updatedLabel() const
{
    // The clock is read only here; the other overload depends on the time it is given.
    return updatedLabel(Clock::now());
}

QString BusinessProcedure::updatedLabel(const QDateTime& now) const
{
    if (m_updatedAtUnix == 0 || !Formats::isShowableUnix(m_updatedAtUnix))
        return {};
    const qint64 seconds = now.toSecsSinceEpoch() - m_updatedAtUnix;
    // An update time ahead of `now` gives a negative age and also lands here.
    if (seconds < 2 * 60)
        return QStringLiteral("À l'instant");
    if (seconds < 60 * 60)
        return QStringLiteral("Il y a %1 min").arg(seconds / 60);
    // The divisions round down: 7199 seconds read as 1h, and 90000 as 1j.
    if (seconds < 24 * 3600)
        return QStringLiteral("Il y a %1h").arg(seconds / 3600);
    if (seconds < 7 * 86400)
        return QStringLiteral("Il y a %1j").arg(seconds / 86400);
    // From seven days on, the label is the date in local time.
    return Formats::shortDate(
        QDateTime::fromSecsSinceEpoch(m_updatedAtUnix).toLocalTime().date());
}
