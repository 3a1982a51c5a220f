/*
 * Fills a fixed colour set from a base scheme, then writes the overrides on top; for a repeated
 * role the last one wins.
 */
#include "color_roles.h"

ColorRoles::ColorRoles(const ColorScheme& base, std::initializer_list<Override> overrides,
                       QObject* parent)
    : QObject(parent)
{
    m_dark = base.isDark();
    for (int i = 0; i < ColorScheme::roleCount; ++i)
        m_colors[size_t(i)] = base.color(ColorScheme::Role(i));
    for (const Override& o : overrides)
        m_colors[size_t(o.role)] = o.color;
}
