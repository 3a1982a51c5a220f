#include "color_scheme.h"

#include "hct.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Role = ColorScheme::Role;

// ---- Contrast between tones (WCAG ratio on relative luminance). ----------

double ratioOfYs(double y1, double y2)
{
    const double lighter = std::max(y1, y2);
    const double darker = lighter == y2 ? y1 : y2;
    return (lighter + 5.0) / (darker + 5.0);
}

double ratioOfTones(double a, double b)
{
    a = std::clamp(a, 0.0, 100.0);
    b = std::clamp(b, 0.0, 100.0);
    return ratioOfYs(ColorMath::yFromLstar(a), ColorMath::yFromLstar(b));
}

// The tone lighter than `tone` by `ratio`, or -1 when none is. The 0.4 of
// margin covers the rounding of the final colour to 8-bit sRGB.
double lighterTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = ColorMath::yFromLstar(tone);
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    const double result = ColorMath::lstarFromY(lightY) + 0.4;
    return result < 0 || result > 100 ? -1.0 : result;
}

double darkerTone(double tone, double ratio)
{
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = ColorMath::yFromLstar(tone);
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double real = ratioOfYs(lightY, darkY);
    if (real < ratio && std::abs(real - ratio) > 0.04)
        return -1.0;
    const double result = ColorMath::lstarFromY(darkY) - 0.4;
    return result < 0 || result > 100 ? -1.0 : result;
}

double lighterOrWhite(double tone, double ratio)
{
    const double t = lighterTone(tone, ratio);
    return t < 0.0 ? 100.0 : t;
}

double darkerOrBlack(double tone, double ratio)
{
    const double t = darkerTone(tone, ratio);
    return t < 0.0 ? 0.0 : t;
}

bool prefersLightForeground(double tone)
{
    return std::floor(tone + 0.5) < 60.0;
}

// The tone of a foreground that reaches `ratio` against bgTone, on the side
// that suits the background (light text on dark surfaces), else the better.
double foregroundTone(double bgTone, double ratio)
{
    const double lighter = lighterOrWhite(bgTone, ratio);
    const double darker = darkerOrBlack(bgTone, ratio);
    const double lighterRatio = ratioOfTones(lighter, bgTone);
    const double darkerRatio = ratioOfTones(darker, bgTone);
    if (prefersLightForeground(bgTone)) {
        const bool negligible = std::abs(lighterRatio - darkerRatio) < 0.1 &&
                                lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligible ? lighter : darker;
    }
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darker : lighter;
}

// ---- What each role is made of. ------------------------------------------

enum class Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

// A role's background: none, another role, or the scheme's highest surface
// (surfaceBright in dark, surfaceDim in light).
constexpr int kNoBackground = -1;
constexpr int kHighestSurface = -2;

enum class Polarity { Nearer, Lighter };

// Two roles kept `delta` tones apart; "nearer" is the one closer in tone to
// their background (the container), "lighter" the lighter one.
struct TonePair {
    Role a;
    Role b;
    double delta;
    Polarity polarity;
    bool stayTogether;
};

struct RoleRule {
    Palette palette = Palette::Neutral;
    double lightTone = 0;
    double darkTone = 0;
    bool isBackground = false;
    int background = kNoBackground;
    int secondBackground = kNoBackground;
    double contrast = 0; // minimum ratio against the background
    std::optional<TonePair> pair;

    RoleRule() = default;
    RoleRule(Palette p, double light, double dark, bool isBg = false, int bgRole = kNoBackground,
             int secondBgRole = kNoBackground, double minContrast = 0,
             std::optional<TonePair> tonePair = std::nullopt)
        : palette(p), lightTone(light), darkTone(dark), isBackground(isBg), background(bgRole),
          secondBackground(secondBgRole), contrast(minContrast), pair(tonePair)
    {
    }
};

constexpr int bg(Role r)
{
    return int(r);
}

TonePair containerPair(Role container, Role accent)
{
    return {container, accent, 10, Polarity::Nearer, false};
}

TonePair fixedPair(Role fixed, Role fixedDim)
{
    return {fixed, fixedDim, 10, Polarity::Lighter, true};
}

const RoleRule& ruleOf(Role role)
{
    using P = Palette;
    constexpr int H = kHighestSurface;
    static const std::array<RoleRule, ColorScheme::roleCount> rules = [] {
        std::array<RoleRule, ColorScheme::roleCount> s{};
        auto set = [&s](Role r, RoleRule rule) { s[size_t(r)] = rule; };
        auto accent = [&](Role main, Role on, Role container, Role onContainer, P p) {
            set(main, {p, 40, 80, true, H, kNoBackground, 4.5, containerPair(container, main)});
            set(on, {p, 100, 20, false, bg(main), kNoBackground, 7});
            set(container, {p, 90, 30, true, H, kNoBackground, 1, containerPair(container, main)});
            set(onContainer, {p, 30, 90, false, bg(container), kNoBackground, 4.5});
        };
        auto fixed = [&](Role f, Role dim, Role on, Role onVariant, P p) {
            set(f, {p, 90, 90, true, H, kNoBackground, 1, fixedPair(f, dim)});
            set(dim, {p, 80, 80, true, H, kNoBackground, 1, fixedPair(f, dim)});
            set(on, {p, 10, 10, false, bg(dim), bg(f), 7});
            set(onVariant, {p, 30, 30, false, bg(dim), bg(f), 4.5});
        };
        accent(Role::Primary, Role::OnPrimary, Role::PrimaryContainer, Role::OnPrimaryContainer, P::Primary);
        accent(Role::Secondary, Role::OnSecondary, Role::SecondaryContainer, Role::OnSecondaryContainer,
               P::Secondary);
        accent(Role::Tertiary, Role::OnTertiary, Role::TertiaryContainer, Role::OnTertiaryContainer,
               P::Tertiary);
        accent(Role::Error, Role::OnError, Role::ErrorContainer, Role::OnErrorContainer, P::Error);
        set(Role::InversePrimary, {P::Primary, 80, 40, false, bg(Role::InverseSurface), kNoBackground, 4.5});

        set(Role::Background, {P::Neutral, 98, 6, true});
        set(Role::OnBackground, {P::Neutral, 10, 90, false, bg(Role::Background), kNoBackground, 3});
        set(Role::Surface, {P::Neutral, 98, 6, true});
        set(Role::SurfaceDim, {P::Neutral, 87, 6, true});
        set(Role::SurfaceBright, {P::Neutral, 98, 24, true});
        set(Role::SurfaceContainerLowest, {P::Neutral, 100, 4, true});
        set(Role::SurfaceContainerLow, {P::Neutral, 96, 10, true});
        set(Role::SurfaceContainer, {P::Neutral, 94, 12, true});
        set(Role::SurfaceContainerHigh, {P::Neutral, 92, 17, true});
        set(Role::SurfaceContainerHighest, {P::Neutral, 90, 22, true});
        set(Role::OnSurface, {P::Neutral, 10, 90, false, H, kNoBackground, 7});
        set(Role::SurfaceVariant, {P::NeutralVariant, 90, 30, true});
        set(Role::OnSurfaceVariant, {P::NeutralVariant, 30, 80, false, H, kNoBackground, 4.5});
        set(Role::InverseSurface, {P::Neutral, 20, 90});
        set(Role::InverseOnSurface, {P::Neutral, 95, 20, false, bg(Role::InverseSurface), kNoBackground, 7});
        set(Role::Outline, {P::NeutralVariant, 50, 60, false, H, kNoBackground, 3});
        set(Role::OutlineVariant, {P::NeutralVariant, 80, 30, false, H, kNoBackground, 1});
        set(Role::Shadow, {P::Neutral, 0, 0});
        set(Role::Scrim, {P::Neutral, 0, 0});
        set(Role::SurfaceTint, {P::Primary, 40, 80, true});

        fixed(Role::PrimaryFixed, Role::PrimaryFixedDim, Role::OnPrimaryFixed, Role::OnPrimaryFixedVariant,
              P::Primary);
        fixed(Role::SecondaryFixed, Role::SecondaryFixedDim, Role::OnSecondaryFixed,
              Role::OnSecondaryFixedVariant, P::Secondary);
        fixed(Role::TertiaryFixed, Role::TertiaryFixedDim, Role::OnTertiaryFixed, Role::OnTertiaryFixedVariant,
              P::Tertiary);
        return s;
    }();
    return rules[size_t(role)];
}

// ---- Resolving tones. -----------------------------------------------------

class ToneResolver {
public:
    explicit ToneResolver(bool dark) : m_dark(dark) {}

    double tone(Role role)
    {
        auto& cached = m_tones[size_t(role)];
        if (!cached)
            cached = compute(role);
        return *cached;
    }

private:
    double initialTone(Role role) const
    {
        const auto& s = ruleOf(role);
        return m_dark ? s.darkTone : s.lightTone;
    }

    std::optional<Role> backgroundOf(int code) const
    {
        if (code == kNoBackground)
            return std::nullopt;
        if (code == kHighestSurface)
            return m_dark ? Role::SurfaceBright : Role::SurfaceDim;
        return Role(code);
    }

    double compute(Role role)
    {
        const auto& s = ruleOf(role);
        if (s.pair)
            return pairedTone(role, s);
        double answer = initialTone(role);
        const auto background = backgroundOf(s.background);
        if (!background)
            return answer;
        const double bgTone = tone(*background);
        if (ratioOfTones(bgTone, answer) < s.contrast)
            answer = foregroundTone(bgTone, s.contrast);
        // Tones 50 to 59 make poor backgrounds: neither black nor white
        // text reaches 4.5:1 on them.
        if (s.isBackground && 50 <= answer && answer < 60)
            answer = ratioOfTones(49, bgTone) >= s.contrast ? 49 : 60;
        if (const auto second = backgroundOf(s.secondBackground))
            return toneBetween(answer, bgTone, tone(*second), s.contrast);
        return answer;
    }

    // A foreground shown on two backgrounds must contrast with both.
    static double toneBetween(double answer, double bgTone1, double bgTone2, double ratio)
    {
        const double upper = std::max(bgTone1, bgTone2);
        const double lower = std::min(bgTone1, bgTone2);
        if (ratioOfTones(upper, answer) >= ratio && ratioOfTones(lower, answer) >= ratio)
            return answer;
        const double light = lighterTone(upper, ratio);
        const double dark = darkerTone(lower, ratio);
        if (prefersLightForeground(bgTone1) || prefersLightForeground(bgTone2))
            return light < 0 ? 100 : light;
        const int available = (light != -1) + (dark != -1);
        if (available == 1)
            return light != -1 ? light : dark;
        return dark < 0 ? 0 : dark;
    }

    double pairedTone(Role role, const RoleRule& s)
    {
        const TonePair& pair = *s.pair;
        const double bgTone = tone(*backgroundOf(s.background));
        const bool aIsNearer = pair.polarity == Polarity::Nearer || !m_dark;
        const Role nearer = aIsNearer ? pair.a : pair.b;
        const Role farther = aIsNearer ? pair.b : pair.a;
        const double dir = m_dark ? 1 : -1;
        const double delta = pair.delta;

        auto reach = [&](Role r) {
            const double wanted = ruleOf(r).contrast;
            const double initial = initialTone(r);
            return ratioOfTones(bgTone, initial) >= wanted ? initial : foregroundTone(bgTone, wanted);
        };
        double nTone = reach(nearer);
        double fTone = reach(farther);

        if ((fTone - nTone) * dir < delta) {
            fTone = std::clamp(nTone + delta * dir, 0.0, 100.0);
            if ((fTone - nTone) * dir < delta)
                nTone = std::clamp(fTone - delta * dir, 0.0, 100.0);
        }
        // Keep both out of the 50-59 band, moving them away from the surface.
        auto avoidMidBand = [&] {
            if (dir > 0) {
                nTone = 60;
                fTone = std::max(fTone, nTone + delta * dir);
            } else {
                nTone = 49;
                fTone = std::min(fTone, nTone + delta * dir);
            }
        };
        if (50 <= nTone && nTone < 60) {
            avoidMidBand();
        } else if (50 <= fTone && fTone < 60) {
            if (pair.stayTogether)
                avoidMidBand();
            else
                fTone = dir > 0 ? 60 : 49;
        }
        return role == nearer ? nTone : fTone;
    }

    bool m_dark;
    std::array<std::optional<double>, ColorScheme::roleCount> m_tones{};
};

struct TonalPalette {
    double hue;
    double chroma;
    QRgb tone(double t) const { return Hct::from(hue, chroma, t).argb(); }
};

} // namespace

ColorScheme ColorScheme::tonalSpot(QRgb seed, bool dark)
{
    const Hct source = Hct::fromArgb(seed);
    const double hue = source.hue();
    const std::array<TonalPalette, 6> palettes{{
        {hue, 36.0},                                     // primary
        {hue, 16.0},                                     // secondary
        {ColorMath::sanitizeDegrees(hue + 60.0), 24.0},  // tertiary
        {hue, 6.0},                                      // neutral
        {hue, 8.0},                                      // neutral variant
        {25.0, 84.0},                                    // error
    }};

    ColorScheme scheme;
    scheme.m_seed = seed | 0xFF000000u;
    scheme.m_dark = dark;
    ToneResolver resolver(dark);
    for (Role role : allRoles()) {
        const auto& palette = palettes[size_t(ruleOf(role).palette)];
        scheme.m_colors[size_t(role)] = palette.tone(resolver.tone(role));
    }
    return scheme;
}

QList<ColorScheme::Role> ColorScheme::allRoles()
{
    QList<Role> roles;
    for (int i = 0; i < roleCount; ++i)
        roles << Role(i);
    return roles;
}

QString ColorScheme::roleName(Role role)
{
    static const char* const names[roleCount] = {
        "primary", "onPrimary", "primaryContainer", "onPrimaryContainer", "inversePrimary",
        "secondary", "onSecondary", "secondaryContainer", "onSecondaryContainer",
        "tertiary", "onTertiary", "tertiaryContainer", "onTertiaryContainer",
        "error", "onError", "errorContainer", "onErrorContainer",
        "background", "onBackground",
        "surface", "onSurface", "surfaceVariant", "onSurfaceVariant",
        "surfaceDim", "surfaceBright",
        "surfaceContainerLowest", "surfaceContainerLow", "surfaceContainer",
        "surfaceContainerHigh", "surfaceContainerHighest",
        "inverseSurface", "inverseOnSurface",
        "outline", "outlineVariant", "shadow", "scrim", "surfaceTint",
        "primaryFixed", "primaryFixedDim", "onPrimaryFixed", "onPrimaryFixedVariant",
        "secondaryFixed", "secondaryFixedDim", "onSecondaryFixed", "onSecondaryFixedVariant",
        "tertiaryFixed", "tertiaryFixedDim", "onTertiaryFixed", "onTertiaryFixedVariant",
    };
    return QString::fromLatin1(names[int(role)]);
}
