#pragma once
// HCT: hue and chroma from the CAM16 colour appearance model, tone from
// CIE L*. Colours of equal tone have equal luminance, which is what lets the
// colour scheme guarantee contrast between its roles by tone alone.

#include <QtGui/QRgb>

class Hct {
public:
    // The HCT coordinates of an sRGB colour (alpha ignored).
    static Hct fromArgb(QRgb argb);
    // The sRGB colour closest to (hue, chroma, tone): tone is kept exactly
    // (to rounding), chroma is reduced to what sRGB can show at that tone.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    QRgb argb() const { return m_argb; }

private:
    explicit Hct(QRgb argb);

    QRgb m_argb;
    double m_hue;
    double m_chroma;
    double m_tone;
};

namespace ColorMath {
// sRGB component (0..255) to linear RGB (0..100) and back (rounded, clamped).
double linearized(int component);
int delinearized(double linear);
// CIE L* (0..100) and relative luminance Y (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);
double sanitizeDegrees(double degrees);
} // namespace ColorMath
