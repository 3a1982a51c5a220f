#pragma once
// A Material 3 colour scheme computed from one seed colour: the "tonal
// spot" variant at standard contrast, light or dark. Five tonal palettes
// come from the seed's hue (primary, secondary, tertiary rotated by 60°,
// neutral, neutral variant) plus a fixed red error palette; each role takes
// a tone of one palette, adjusted so that it keeps its contrast against the
// surface it is drawn on and its distance to its paired role.

#include <QList>
#include <QString>
#include <QtGui/QRgb>
#include <array>

class ColorScheme {
public:
    // The scheme's roles, named as screens use them.
    enum class Role {
        Primary, OnPrimary, PrimaryContainer, OnPrimaryContainer, InversePrimary,
        Secondary, OnSecondary, SecondaryContainer, OnSecondaryContainer,
        Tertiary, OnTertiary, TertiaryContainer, OnTertiaryContainer,
        Error, OnError, ErrorContainer, OnErrorContainer,
        Background, OnBackground,
        Surface, OnSurface, SurfaceVariant, OnSurfaceVariant,
        SurfaceDim, SurfaceBright,
        SurfaceContainerLowest, SurfaceContainerLow, SurfaceContainer,
        SurfaceContainerHigh, SurfaceContainerHighest,
        InverseSurface, InverseOnSurface,
        Outline, OutlineVariant, Shadow, Scrim, SurfaceTint,
        PrimaryFixed, PrimaryFixedDim, OnPrimaryFixed, OnPrimaryFixedVariant,
        SecondaryFixed, SecondaryFixedDim, OnSecondaryFixed, OnSecondaryFixedVariant,
        TertiaryFixed, TertiaryFixedDim, OnTertiaryFixed, OnTertiaryFixedVariant,
        Count
    };
    static constexpr int roleCount = int(Role::Count);

    // The application's seed colour.
    static constexpr QRgb appSeed = 0xFF5B6EF5;

    static ColorScheme tonalSpot(QRgb seed, bool dark);

    QRgb color(Role role) const { return m_colors[size_t(role)]; }
    bool isDark() const { return m_dark; }
    QRgb seed() const { return m_seed; }

    // "primary", "onPrimary", "surfaceContainerHighest" ...
    static QString roleName(Role role);
    static QList<Role> allRoles();

private:
    ColorScheme() = default;

    QRgb m_seed = 0;
    bool m_dark = false;
    std::array<QRgb, roleCount> m_colors{};
};
