/*
 * Chooses the colours of an observation's card from its severity. The public methods taking a
 * ColorScheme only look up the roles and pass them to the variants taking plain colours, so both
 * callers share one set of rules. The translucent results all go through withAlpha.
 */
#include "observation.h"

namespace {

// Works on its own copy and replaces the alpha instead of scaling it, so transparency already in
// the colour is lost.
QColor withAlpha(QColor colour, qreal opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

const QColor kWarningBorder(0xE6, 0x51, 0x00); // deep orange
const QColor kWarningBackground(0xFF, 0x98, 0x00); // orange

QColor schemeColor(const ColorScheme& scheme, ColorScheme::Role role)
{
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(scheme.color(role));
}

} // namespace

QColor Observation::borderColorOf(const QColor& error, const QColor& primary) const
{
    switch (m_severity) {
    case ObservationSeverity::critical:
        return withAlpha(error, 0.45);
    case ObservationSeverity::warning:
        return withAlpha(kWarningBorder, 0.35);
    case ObservationSeverity::info:
        // Info leaves the switch for the return below, which also gives the function a result on
        // every path.
        break;
    }
    return withAlpha(primary, 0.30);
}

QColor Observation::bgColorOf(const QColor& errorContainer, const QColor& error,
                              const QColor& primaryContainer, const QColor& primary) const
{
    switch (m_severity) {
    case ObservationSeverity::critical:
        // The fallback colour gets the same 0.30 opacity as the container colour it replaces.
        return withAlpha(errorContainer.isValid() ? errorContainer : error, 0.30);
    case ObservationSeverity::warning:
        return withAlpha(kWarningBackground, 0.10);
    case ObservationSeverity::info:
        break;
    }
    return withAlpha(primaryContainer.isValid() ? primaryContainer : primary, 0.30);
}

QColor Observation::accentColorOf(const QColor& error, const QColor& primary) const
{
    switch (m_severity) {
    case ObservationSeverity::critical:
        // Unlike the border and background, the accent keeps the colour's own alpha.
        return error;
    case ObservationSeverity::warning:
        return kWarningBorder;
    case ObservationSeverity::info:
        break;
    }
    return primary;
}

QColor Observation::borderColor(const ColorScheme& scheme) const
{
    return borderColorOf(schemeColor(scheme, ColorScheme::Role::Error),
                         schemeColor(scheme, ColorScheme::Role::Primary));
}

QColor Observation::bgColor(const ColorScheme& scheme) const
{
    return bgColorOf(schemeColor(scheme, ColorScheme::Role::ErrorContainer),
                     schemeColor(scheme, ColorScheme::Role::Error),
                     schemeColor(scheme, ColorScheme::Role::PrimaryContainer),
                     schemeColor(scheme, ColorScheme::Role::Primary));
}
