/*
 * Keeps one packed ARGB value per colour role in an array indexed by the role, and offers each
 * role to QML as a read-only property. The role getters all go through color(), which builds a
 * QColor from the stored value at each read. The array is filled either by the public constructor,
 * from a scheme and its overrides, or by a derived class that starts from the protected one. All
 * properties share the one changed() signal, so a new set of colours reaches every binding
 * together.
 */
#pragma once
// One set of the Material 3 colour roles as QML reads them
// ("scheme.primary", "scheme.surfaceContainerHigh" ...). `Theme` is the set
// that follows the application's light or dark theme; a screen with a look
// of its own (the catalogue keeps a fixed dark one) takes a fixed set from
// `Theme` and hands it to the kit pieces it uses through their `scheme`
// property, which is `Theme` unless given.

#include "core/services/color_scheme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqml.h>
#include <array>

// A role needs three things to be readable from QML: its enumerator in ColorScheme::Role, a
// Q_PROPERTY, and the getter named after READ. The enumerators must run from 0 to roleCount - 1
// without gaps, because their values are the array indexes. QML cannot create a set or write a
// role; it only receives objects made in C++.
class ColorRoles : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ColorRoles)
    QML_UNCREATABLE("colour roles come from Theme")
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor onBackground READ onBackground NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)
    Q_PROPERTY(QColor surfaceTint READ surfaceTint NOTIFY changed)
    Q_PROPERTY(QColor primaryFixed READ primaryFixed NOTIFY changed)
    Q_PROPERTY(QColor primaryFixedDim READ primaryFixedDim NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryFixed READ onPrimaryFixed NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryFixedVariant READ onPrimaryFixedVariant NOTIFY changed)
    Q_PROPERTY(QColor secondaryFixed READ secondaryFixed NOTIFY changed)
    Q_PROPERTY(QColor secondaryFixedDim READ secondaryFixedDim NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryFixed READ onSecondaryFixed NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryFixedVariant READ onSecondaryFixedVariant NOTIFY changed)
    Q_PROPERTY(QColor tertiaryFixed READ tertiaryFixed NOTIFY changed)
    Q_PROPERTY(QColor tertiaryFixedDim READ tertiaryFixedDim NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryFixed READ onTertiaryFixed NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryFixedVariant READ onTertiaryFixedVariant NOTIFY changed)
public:
    using Colors = std::array<QRgb, ColorScheme::roleCount>;
    // One role given its own colour.
    struct Override {
        // Used as an array index without a check, so it must be a real role and not a count or a
        // cast number.
        ColorScheme::Role role;
        // The alpha byte counts: 0xFFFF0000 is opaque red, while 0x00FF0000 would be fully
        // transparent.
        QRgb color;
    };

    // `base`'s roles with `overrides` put over them; it never changes.
    ColorRoles(const ColorScheme& base, std::initializer_list<Override> overrides,
               QObject* parent = nullptr);

    // Taken from the base scheme in a fixed set; overrides do not affect it, however light or dark
    // their colours are.
    bool dark() const { return m_dark; }
    // fromRgba keeps the stored alpha, whereas the QColor constructor that takes a QRgb would make
    // every colour opaque. The role is not range-checked.
    QColor color(ColorScheme::Role role) const { return QColor::fromRgba(m_colors[size_t(role)]); }

    QColor primary() const { return color(ColorScheme::Role::Primary); }
    // In Material 3 an "on" role is for text and icons drawn over the role it is named after. An
    // override of one of the pair usually calls for the other, or the contrast between them is
    // lost.
    QColor onPrimary() const { return color(ColorScheme::Role::OnPrimary); }
    // The container roles are fills of lower emphasis than their base role, with an "on" colour of
    // their own: content on primaryContainer takes onPrimaryContainer, not onPrimary.
    QColor primaryContainer() const { return color(ColorScheme::Role::PrimaryContainer); }
    QColor onPrimaryContainer() const { return color(ColorScheme::Role::OnPrimaryContainer); }
    // Stands in for primary on top of inverseSurface, where primary itself may not have enough
    // contrast.
    QColor inversePrimary() const { return color(ColorScheme::Role::InversePrimary); }
    QColor secondary() const { return color(ColorScheme::Role::Secondary); }
    QColor onSecondary() const { return color(ColorScheme::Role::OnSecondary); }
    QColor secondaryContainer() const { return color(ColorScheme::Role::SecondaryContainer); }
    QColor onSecondaryContainer() const { return color(ColorScheme::Role::OnSecondaryContainer); }
    QColor tertiary() const { return color(ColorScheme::Role::Tertiary); }
    QColor onTertiary() const { return color(ColorScheme::Role::OnTertiary); }
    QColor tertiaryContainer() const { return color(ColorScheme::Role::TertiaryContainer); }
    QColor onTertiaryContainer() const { return color(ColorScheme::Role::OnTertiaryContainer); }
    QColor error() const { return color(ColorScheme::Role::Error); }
    QColor onError() const { return color(ColorScheme::Role::OnError); }
    QColor errorContainer() const { return color(ColorScheme::Role::ErrorContainer); }
    QColor onErrorContainer() const { return color(ColorScheme::Role::OnErrorContainer); }
    QColor background() const { return color(ColorScheme::Role::Background); }
    QColor onBackground() const { return color(ColorScheme::Role::OnBackground); }
    QColor surface() const { return color(ColorScheme::Role::Surface); }
    QColor onSurface() const { return color(ColorScheme::Role::OnSurface); }
    // onSurfaceVariant is also the lower-emphasis content colour for the other surface roles, so
    // overriding it reaches further than surfaceVariant.
    QColor surfaceVariant() const { return color(ColorScheme::Role::SurfaceVariant); }
    QColor onSurfaceVariant() const { return color(ColorScheme::Role::OnSurfaceVariant); }
    QColor surfaceDim() const { return color(ColorScheme::Role::SurfaceDim); }
    QColor surfaceBright() const { return color(ColorScheme::Role::SurfaceBright); }
    // First of five container steps, from lowest to highest emphasis: Lowest, Low, plain, High,
    // Highest. Nothing here checks that order, so overriding one step can put it out of line with
    // its neighbours.
    QColor surfaceContainerLowest() const
    {
        return color(ColorScheme::Role::SurfaceContainerLowest);
    }
    QColor surfaceContainerLow() const { return color(ColorScheme::Role::SurfaceContainerLow); }
    QColor surfaceContainer() const { return color(ColorScheme::Role::SurfaceContainer); }
    QColor surfaceContainerHigh() const { return color(ColorScheme::Role::SurfaceContainerHigh); }
    QColor surfaceContainerHighest() const
    {
        return color(ColorScheme::Role::SurfaceContainerHighest);
    }
    // This pair serves pieces that must stand out against the theme, such as a snackbar: dark on a
    // light theme and light on a dark one.
    QColor inverseSurface() const { return color(ColorScheme::Role::InverseSurface); }
    QColor inverseOnSurface() const { return color(ColorScheme::Role::InverseOnSurface); }
    // outline is for boundaries that must be noticed, such as a text field's border;
    // outlineVariant is for decorative ones such as dividers.
    QColor outline() const { return color(ColorScheme::Role::Outline); }
    QColor outlineVariant() const { return color(ColorScheme::Role::OutlineVariant); }
    QColor shadow() const { return color(ColorScheme::Role::Shadow); }
    QColor scrim() const { return color(ColorScheme::Role::Scrim); }
    QColor surfaceTint() const { return color(ColorScheme::Role::SurfaceTint); }
    // Material 3 intends the fixed roles to look the same in the light and dark themes. That
    // depends on the scheme's values alone: these getters return whatever is stored, like the
    // others.
    QColor primaryFixed() const { return color(ColorScheme::Role::PrimaryFixed); }
    QColor primaryFixedDim() const { return color(ColorScheme::Role::PrimaryFixedDim); }
    // Meant for content on both primaryFixed and primaryFixedDim, so an override has to be
    // readable on each; the Variant is its lower-emphasis companion. The secondary and tertiary
    // groups follow the same pattern.
    QColor onPrimaryFixed() const { return color(ColorScheme::Role::OnPrimaryFixed); }
    QColor onPrimaryFixedVariant() const { return color(ColorScheme::Role::OnPrimaryFixedVariant); }
    QColor secondaryFixed() const { return color(ColorScheme::Role::SecondaryFixed); }
    QColor secondaryFixedDim() const { return color(ColorScheme::Role::SecondaryFixedDim); }
    QColor onSecondaryFixed() const { return color(ColorScheme::Role::OnSecondaryFixed); }
    QColor onSecondaryFixedVariant() const
    {
        return color(ColorScheme::Role::OnSecondaryFixedVariant);
    }
    QColor tertiaryFixed() const { return color(ColorScheme::Role::TertiaryFixed); }
    QColor tertiaryFixedDim() const { return color(ColorScheme::Role::TertiaryFixedDim); }
    QColor onTertiaryFixed() const { return color(ColorScheme::Role::OnTertiaryFixed); }
    QColor onTertiaryFixedVariant() const
    {
        return color(ColorScheme::Role::OnTertiaryFixedVariant);
    }

Q_SIGNALS:
    // Nothing in this class emits it, so bindings to a fixed set are not woken again. A derived
    // class must finish writing both m_dark and m_colors before emitting, because directly
    // connected bindings read the getters during the emission.
    void changed();

protected:
    // For a set that changes (Theme): it sets the colours and emits changed().
    explicit ColorRoles(QObject* parent = nullptr) : QObject(parent) {}

    // Holds until the public constructor or a derived class sets it.
    bool m_dark = true;
    // Indexed by ColorScheme::Role. The entries start at zero, which color() turns into
    // transparent black, so a derived class has to fill every role before the set is shown.
    Colors m_colors{};
};
