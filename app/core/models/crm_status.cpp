/*
 * Holds the table of contact statuses and answers look-ups of a status's label and colour. Labels
 * come from the table, while the colour functions decide by comparing the text, with two of the
 * colours supplied by the caller or its scheme.
 */
#include "crm_status.h"

const QList<CrmStatus::Option>& CrmStatus::_statusOptions()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<Option> options = {
        {QStringLiteral("prospect"), QStringLiteral("Prospect"), QColor(0x21, 0x96, 0xF3)},
        {QStringLiteral("client"), QStringLiteral("Client"), QColor(0x4C, 0xAF, 0x50)},
        {QStringLiteral("partenaire"), QStringLiteral("Partenaire"), QColor(0x9C, 0x27, 0xB0)},
        {QStringLiteral("inactif"), QStringLiteral("Inactif"), QColor(0x9E, 0x9E, 0x9E)},
    };
    return options;
}

QString CrmStatus::labelOf(const QString& status)
{
    for (const Option& o : _statusOptions()) {
        if (o.value == status)
            return o.label;
    }
    return status;
}

QColor CrmStatus::_statusColor(const QString& status, const QColor& primary, const QColor& outline)
{
    if (status == QLatin1String("client"))
        return QColor(0x4C, 0xAF, 0x50);
    if (status == QLatin1String("partenaire"))
        return QColor(0x9C, 0x27, 0xB0);
    if (status == QLatin1String("inactif"))
        return outline;
    // Reached for "prospect" and for a status outside the table.
    return primary;
}

QColor CrmStatus::_statusColor(const QString& status, const ColorScheme& scheme)
{
    using Role = ColorScheme::Role;
    return _statusColor(status, QColor::fromRgba(scheme.color(Role::Primary)),
                        QColor::fromRgba(scheme.color(Role::Outline)));
}
