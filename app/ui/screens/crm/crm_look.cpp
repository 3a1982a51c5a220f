/*
 * Turns CRM contacts and their status or category codes into what the list draws: letters,
 * symbols, colours, counts and chips. Everything here is computed from the arguments and fixed
 * tables, with no state kept between calls. The statistics take two steps: statsOf() counts the
 * contacts, then statChips() words the counts for the bar.
 */
#include "crm_look.h"

#include "core/models/crm_status.h"

QVariantList CrmLook::statusOptions()
{
    QVariantList out;
    for (const CrmStatus::Option& option : CrmStatus::_statusOptions()) {
        out.append(QVariantMap{{QStringLiteral("value"), option.value},
                               {QStringLiteral("label"), option.label},
                               {QStringLiteral("color"), option.color}});
    }
    return out;
}

QString CrmLook::initials(const CrmContact& contact)
{
    // The first UTF-16 code unit of each, as the contact page's avatar.
    const auto first = [](const QString& text) { return text.isEmpty() ? QString() : text.left(1).toUpper(); };
    // Either part may be empty: "marie" and "curie" give "MC", "marie" alone gives "M". The
    // company is consulted only when both names are empty.
    const QString letters = first(contact.firstName()) + first(contact.lastName());
    if (!letters.isEmpty())
        return letters;
    const QString company = first(contact.company());
    return company.isEmpty() ? QStringLiteral("?") : company;
}

QString CrmLook::statusLabel(const QString& status)
{
    return CrmStatus::labelOf(status);
}

QColor CrmLook::statusColor(const QString& status, const QColor& primary, const QColor& outline)
{
    return CrmStatus::_statusColor(status, primary, outline);
}

QString CrmLook::categorieSymbol(const QString& categorie)
{
    if (categorie == QLatin1String("artisan"))
        return QStringLiteral("🔨");
    if (categorie == QLatin1String("commerce"))
        return QStringLiteral("🛒");
    if (categorie == QLatin1String("hebergement"))
        return QStringLiteral("🏨");
    if (categorie == QLatin1String("perso"))
        return QStringLiteral("👤");
    return QStringLiteral("💼");
}

// The literals are 0xRRGGBB without alpha; QColor's constructor from such a value makes the colour
// opaque. The category codes tested here must stay in step with those of categorieSymbol().
QColor CrmLook::categorieColor(const QString& categorie, const QColor& primary)
{
    if (categorie == QLatin1String("artisan"))
        return QColor(0xFF9800);
    if (categorie == QLatin1String("commerce"))
        return QColor(0x009688);
    if (categorie == QLatin1String("hebergement"))
        return QColor(0x3F51B5);
    if (categorie == QLatin1String("perso"))
        return QColor(0xE91E63);
    return primary;
}

CrmLook::Stats CrmLook::statsOf(const QList<CrmContact>& contacts, const QDateTime& now)
{
    Stats stats;
    for (const CrmContact& c : contacts) {
        if (c.status() == QLatin1String("prospect"))
            ++stats.prospects;
        else if (c.status() == QLatin1String("client"))
            ++stats.clients;
        // Tested apart from the status: an overdue prospect counts in both figures, and a contact
        // with another status can still count as overdue.
        if (c.isFollowupOverdueAt(now))
            ++stats.overdue;
    }
    return stats;
}

QVariantList CrmLook::statChips(const Stats& stats)
{
    const auto chip = [](const char* key, const char* icon, const QString& label) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label}};
    };
    // French plural, where the "s" starts at two: 0 gives "0 prospect", 1 gives "1 prospect" and 2
    // gives "2 prospects".
    const auto counted = [](int n, const char* word) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(word) +
               (n >= 2 ? QStringLiteral("s") : QString());
    };
    QVariantList out{chip("prospects", "radar", counted(stats.prospects, "prospect")),
                     chip("clients", "check_circle", counted(stats.clients, "client"))};
    // The first two chips are shown even at zero, while this one appears only when there is
    // something to follow up. Its wording is the same for one or many, so it bypasses counted().
    if (stats.overdue > 0)
        out.append(chip("overdue", "warning", QString::number(stats.overdue) + QStringLiteral(" en retard")));
    return out;
}
