/*
 * Converts packed sRGB colours to hue, chroma and tone and back. Reading runs cam16FromArgb for
 * hue and chroma and lstarFromArgb for tone. Writing goes through solve, which returns a grey at
 * the extremes, else tries findResultByJ, and falls back on bisectToLimit when that yields 0.
 * Linear channels, XYZ and Y all run from 0 to 100 here, not 0 to 1, and the solver's angles are
 * in radians while Hct's hue is in degrees.
 */
#include "hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

// Each output is the dot product of v with one row of m, so row 1 of kSrgbToXyz alone gives Y.
Vec3 multiply(const Vec3& v, const Mat3& m)
{
    return {v[0] * m[0][0] + v[1] * m[0][1] + v[2] * m[0][2],
            v[0] * m[1][0] + v[1] * m[1][1] + v[2] * m[1][2],
            v[0] * m[2][0] + v[1] * m[2][1] + v[2] * m[2][2]};
}

double signum(double x)
{
    return x < 0 ? -1.0 : (x == 0 ? 0.0 : 1.0);
}

double lerp(double a, double b, double t)
{
    return (1.0 - t) * a + t * b;
}

// sRGB (linear, D65) to XYZ, and the luminance row of it.
constexpr Mat3 kSrgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                           {0.2126, 0.7152, 0.0722},
                           {0.01932141, 0.11916382, 0.95034478}}};
constexpr Vec3 kWhiteD65{95.047, 100.0, 108.883};
// XYZ to the CAM16 cone space (M16).
constexpr Mat3 kXyzToCam16Rgb{{{0.401288, 0.650173, -0.051461},
                               {-0.250268, 1.204414, 0.045854},
                               {-0.002079, 0.048952, 0.953127}}};

// Takes Y as a fraction of white. The cube root and the straight line meet at t = 216/24389, where
// both give 6/29, so the curve has no jump.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::pow(t, 1.0 / 3.0) : (kappa * t + 16.0) / 116.0;
}

// Inverse of labF; the branch is chosen on the cube, since that is the t being recovered. For L*
// 50, ft = 66/116 = 0.569 and its cube 0.184 is above e, so Y is 18.4.
double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// The CAM16 viewing conditions every HCT value is defined in: D65 white,
// an average surround, a mid-grey (L* 50) background, and an adapting
// luminance of a 200 lux room.
struct ViewingConditions {
    // make() fills these by position, so their order must match its return list. n is the
    // background's luminance over white's, aw the achromatic response of white that lightness is
    // measured against, and rgbD the per-cone factors that discount the white's tint.
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard()
    {
        // Built on the first call and then shared; nothing changes it afterwards.
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        const double adaptingLuminance = (200.0 / kPi) * ColorMath::yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 w = multiply(kWhiteD65, kXyzToCam16Rgb);
        const double f = 0.8 + surround / 10.0;
        // With surround 2.0, f is 1.0 and the first branch gives c = 0.69.
        const double c = f >= 0.9 ? lerp(0.59, 0.69, (f - 0.9) * 10.0)
                                  : lerp(0.525, 0.59, (f - 0.8) * 10.0);
        // The degree of adaptation to the white, kept within 0 to 1. An adapting luminance of
        // about 11.7 gives d near 0.845, so rgbD lies between no correction (1) and a full one
        // (100 / w).
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = d > 1.0 ? 1.0 : (d < 0.0 ? 0.0 : d);
        const Vec3 rgbD{d * (100.0 / w[0]) + 1.0 - d, d * (100.0 / w[1]) + 1.0 - d,
                        d * (100.0 / w[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = ColorMath::yFromLstar(backgroundLstar) / kWhiteD65[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * w[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * factor / (factor + 27.13);
        }
        // Same weights as p2 * nbb in cam16FromArgb, so that white itself comes out at J = 100.
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // nbb also serves as ncb, and f as nc.
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

struct Cam16HueChroma {
    double hue;
    double chroma;
};

// The forward CAM16 model: linear RGB to XYZ to cone responses, then compression, then the
// opponent axes a and b, whose angle is the hue. findResultByJ runs the same formulas backwards,
// so a change to one must be mirrored in the other.
Cam16HueChroma cam16FromArgb(QRgb argb)
{
    const auto& vc = ViewingConditions::standard();
    const Vec3 lin{ColorMath::linearized(qRed(argb)), ColorMath::linearized(qGreen(argb)),
                   ColorMath::linearized(qBlue(argb))};
    const Vec3 xyz = multiply(lin, kSrgbToXyz);
    const Vec3 cone = multiply(xyz, kXyzToCam16Rgb);
    Vec3 adapted;
    for (int i = 0; i < 3; ++i) {
        const double discounted = vc.rgbD[i] * cone[i];
        // A cone response can be negative, and a fractional power of a negative number is NaN; the
        // power is taken on the absolute value and the sign put back afterwards.
        const double af = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
        adapted[i] = signum(discounted) * 400.0 * af / (af + 27.13);
    }
    const auto [rA, gA, bA] = adapted;
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double degrees = std::atan2(b, a) * 180.0 / kPi;
    // atan2 gives -180 to 180; a result of -30 becomes 330.
    const double hue = degrees < 0 ? degrees + 360.0 : (degrees >= 360 ? degrees - 360.0 : degrees);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    // A full turn does not change the cosine below, which is why findResultByJ can use the same
    // hue factor without this shift.
    const double huePrime = hue < 20.14 ? hue + 360 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = (50000.0 / 13.0) * eHue * vc.nc * vc.ncb;
    // The 0.305 keeps the divisor above zero for black, where a, b and u are all 0 and the chroma
    // comes out as 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0)};
}

// ---- Solver: from (hue, chroma, L*) to the nearest sRGB colour. ----------
//
// First Newton's method on J for the exact chroma; when that colour lies
// outside sRGB, bisection along the edge of the sRGB cube at the wanted
// luminance for the most chromatic colour of the wanted hue.

// Linear RGB straight to the discounted, scaled cone responses and back
// (kSrgbToXyz, M16 and the viewing conditions' rgbD and FL folded in).
constexpr Mat3 kScaledDiscountFromLinrgb{{
    {0.001200833568784504, 0.002389694492170889, 0.0002795742885861124},
    {0.0005891086651375999, 0.0029785502573438758, 0.0003270666104008398},
    {0.00010146692491640572, 0.0005364214359186694, 0.0032979401770712076},
}};
// The inverse of the matrix above. Both are literals, so a change to ViewingConditions does not
// reach them and would make the solver disagree with cam16FromArgb.
constexpr Mat3 kLinrgbFromScaledDiscount{{
    {1373.2198709594231, -1100.4251190754821, -7.278681089101213},
    {-271.815969077903, 559.6580465940733, -32.46047482791194},
    {1.9622899599665666, -57.173814538844006, 308.7233197812385},
}};
constexpr Vec3 kYFromLinrgb{0.2126, 0.7152, 0.0722};

// The linear values halfway between consecutive 8-bit sRGB levels: crossing
// one changes the rounded component, so bisection stops at them.
const std::array<double, 255>& criticalPlanes()
{
    static const std::array<double, 255> planes = [] {
        std::array<double, 255> p{};
        for (int i = 0; i < 255; ++i) {
            // Plane i sits at level i + 0.5, between levels i and i + 1: plane 0 is at linear
            // 0.0152. The curve is that of linearized, which takes whole levels only.
            const double normalized = (i + 0.5) / 255.0;
            p[i] = (normalized <= 0.040449936 ? normalized / 12.92
                                              : std::pow((normalized + 0.055) / 1.055, 2.4)) *
                   100.0;
        }
        return p;
    }();
    return planes;
}

// The added four turns make the dividend positive for any angle above -8 pi, as fmod would
// otherwise keep a minus sign. The differences of hues passed here stay well inside that.
double sanitizeRadians(double angle)
{
    return std::fmod(angle + kPi * 8, kPi * 2);
}

// Like delinearized but neither rounded nor clamped, so bisectToLimit can tell on which side of a
// critical plane a channel lies.
double trueDelinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double v = normalized <= 0.0031308 ? normalized * 12.92
                                              : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return v * 255.0;
}

// The component already carries the discount and FL / 100 from kScaledDiscountFromLinrgb, so
// neither is applied again.
double chromaticAdaptation(double component)
{
    const double af = std::pow(std::abs(component), 0.42);
    return signum(component) * 400.0 * af / (af + 27.13);
}

double inverseChromaticAdaptation(double adapted)
{
    const double abs = std::abs(adapted);
    // Above 400 the quotient turns negative; the floor at 0 keeps pow from returning NaN.
    const double base = std::max(0.0, 27.13 * abs / (400.0 - abs));
    return signum(adapted) * std::pow(base, 1.0 / 0.42);
}

// Hue in radians from -pi to pi, by the a and b of cam16FromArgb. Compare results through
// inCyclicOrder, not with <, because of the wrap at pi.
double hueOf(const Vec3& linrgb)
{
    const Vec3 sd = multiply(linrgb, kScaledDiscountFromLinrgb);
    const double rA = chromaticAdaptation(sd[0]);
    const double gA = chromaticAdaptation(sd[1]);
    const double bA = chromaticAdaptation(sd[2]);
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    return std::atan2(b, a);
}

// True when, turning upwards from a, b is met before c. In degrees, a = 350, b = 10, c = 20
// compares 20 with 30 and holds across the wrap.
bool inCyclicOrder(double a, double b, double c)
{
    return sanitizeRadians(b - a) < sanitizeRadians(c - a);
}

Vec3 pointOnSegment(const Vec3& source, double coordinate, const Vec3& target, int axis)
{
    // The two ends must differ on this axis, or this divides by zero; bisectToLimit skips such
    // axes. Y is linear in RGB, so a point between two colours of equal luminance has that
    // luminance too.
    const double t = (coordinate - source[axis]) / (target[axis] - source[axis]);
    return {source[0] + (target[0] - source[0]) * t, source[1] + (target[1] - source[1]) * t,
            source[2] + (target[2] - source[2]) * t};
}

bool inUnitRange(double x)
{
    return 0.0 <= x && x <= 100.0;
}

// The n-th of the 12 edges of the RGB cube, cut by the plane of luminance
// y; {-1,-1,-1} when the plane misses that edge.
Vec3 edgeVertex(double y, int n)
{
    const auto [kR, kG, kB] = kYFromLinrgb;
    // n / 4 picks the channel left free (r, g, then b) and n % 4 the corner of the other two. For
    // y = 50, n = 0 needs r = 50 / 0.2126 = 235 and misses, while n = 4 gives g = 50 / 0.7152 =
    // 69.9 and hits.
    const double coordA = n % 4 <= 1 ? 0.0 : 100.0;
    const double coordB = n % 2 == 0 ? 0.0 : 100.0;
    if (n < 4) {
        const double g = coordA, b = coordB;
        const double r = (y - g * kG - b * kB) / kR;
        return inUnitRange(r) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    if (n < 8) {
        const double b = coordA, r = coordB;
        const double g = (y - r * kR - b * kB) / kG;
        return inUnitRange(g) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
    }
    const double r = coordA, g = coordB;
    const double b = (y - r * kR - g * kG) / kB;
    return inUnitRange(b) ? Vec3{r, g, b} : Vec3{-1, -1, -1};
}

std::array<Vec3, 2> segmentAroundHue(double y, double targetHue)
{
    // Narrows an arc of hues, from left up to right, that holds the target, using the points where
    // the luminance plane cuts the cube's edges. Both ends stay at -1 if nothing is cut; solve
    // prevents that by handling the extreme tones itself.
    Vec3 left{-1, -1, -1};
    Vec3 right = left;
    double leftHue = 0.0, rightHue = 0.0;
    bool initialized = false;
    bool uncut = true;
    for (int n = 0; n < 12; ++n) {
        const Vec3 mid = edgeVertex(y, n);
        if (mid[0] < 0)
            continue;
        const double midHue = hueOf(mid);
        if (!initialized) {
            left = right = mid;
            leftHue = rightHue = midHue;
            initialized = true;
            continue;
        }
        // After the first vertex both ends share one hue, an arc that no vertex would fall inside,
        // so the second is taken without the test. Later ones count only if they lie within the
        // arc.
        if (uncut || inCyclicOrder(leftHue, midHue, rightHue)) {
            uncut = false;
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rightHue = midHue;
            } else {
                left = mid;
                leftHue = midHue;
            }
        }
    }
    return {left, right};
}

Vec3 bisectToLimit(double y, double targetHue)
{
    // Both ends have luminance y and enclose the target hue; each axis in turn pulls them closer
    // while keeping both properties.
    auto [left, right] = segmentAroundHue(y, targetHue);
    double leftHue = hueOf(left);
    const auto& planes = criticalPlanes();
    for (int axis = 0; axis < 3; ++axis) {
        if (left[axis] == right[axis])
            continue;
        int lPlane, rPlane;
        if (left[axis] < right[axis]) {
            // Rounded outwards so the planes enclose the segment: a left level of 100.2 gives
            // plane 99 (level 99.5), a right level of 180.9 gives plane 181 (level 181.5). On the
            // cube's faces this yields -1 or 255, which are not valid indices.
            lPlane = int(std::floor(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::ceil(trueDelinearized(right[axis]) - 0.5));
        } else {
            lPlane = int(std::ceil(trueDelinearized(left[axis]) - 0.5));
            rPlane = int(std::floor(trueDelinearized(right[axis]) - 0.5));
        }
        // The widest span, -1 to 255, is 256 planes, which eight halvings bring down to 1. The
        // middle plane is strictly between the two, so it stays within 0 to 254.
        for (int i = 0; i < 8 && std::abs(rPlane - lPlane) > 1; ++i) {
            const int mPlane = int(std::floor((lPlane + rPlane) / 2.0));
            const Vec3 mid = pointOnSegment(left, planes[mPlane], right, axis);
            const double midHue = hueOf(mid);
            // The target lies between left and mid, so right moves in; otherwise left does, and
            // its cached hue with it.
            if (inCyclicOrder(leftHue, targetHue, midHue)) {
                right = mid;
                rPlane = mPlane;
            } else {
                left = mid;
                leftHue = midHue;
                lPlane = mPlane;
            }
        }
    }
    return {(left[0] + right[0]) / 2, (left[1] + right[1]) / 2, (left[2] + right[2]) / 2};
}

QRgb argbFromLinrgb(const Vec3& lin)
{
    return qRgb(ColorMath::delinearized(lin[0]), ColorMath::delinearized(lin[1]),
                ColorMath::delinearized(lin[2]));
}

// 0 when no in-gamut colour has exactly this chroma.
QRgb findResultByJ(double hueRadians, double chroma, double y)
{
    // 0 can mean failure because qRgb sets full alpha: even black is 0xFF000000.
    const auto& vc = ViewingConditions::standard();
    // A starting guess only: y = 18.4 gives J near 47.
    double j = std::sqrt(y) * 11.0;
    const double tInnerCoeff = 1 / std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double hSin = std::sin(hueRadians);
    const double hCos = std::cos(hueRadians);
    for (int round = 0; round < 5; ++round) {
        const double jNormalized = j / 100.0;
        // Undoes the chroma formula of cam16FromArgb for the current J; a zero J would divide by
        // zero.
        const double alpha = chroma == 0.0 || j == 0.0 ? 0.0 : chroma / std::sqrt(jNormalized);
        const double t = std::pow(alpha * tInnerCoeff, 1.0 / 0.9);
        const double ac = vc.aw * std::pow(jNormalized, 1.0 / vc.c / vc.z);
        const double p2 = ac / vc.nbb;
        // The length of the (a, b) vector, from solving the definition of t with u written in
        // terms of p2, a and b.
        const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11 * t * hCos + 108.0 * t * hSin);
        const double a = gamma * hCos;
        const double b = gamma * hSin;
        // Solves the three linear equations for p2, a and b for the adapted cone responses.
        const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
        const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
        const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
        const Vec3 scaled{inverseChromaticAdaptation(rA), inverseChromaticAdaptation(gA),
                          inverseChromaticAdaptation(bA)};
        const Vec3 lin = multiply(scaled, kLinrgbFromScaledDiscount);
        // A negative channel is outside sRGB, and the search ends at once, leaving the colour to
        // bisectToLimit.
        if (lin[0] < 0 || lin[1] < 0 || lin[2] < 0)
            return 0;
        const double fnj = kYFromLinrgb[0] * lin[0] + kYFromLinrgb[1] * lin[1] + kYFromLinrgb[2] * lin[2];
        if (fnj <= 0)
            return 0;
        // The upper bound is tested only on the accepted round, since an earlier J may still be
        // too bright. An overshoot of up to 0.01 passes and is clamped by delinearized.
        if (round == 4 || std::abs(fnj - y) < 0.002) {
            if (lin[0] > 100.01 || lin[1] > 100.01 || lin[2] > 100.01)
                return 0;
            return argbFromLinrgb(lin);
        }
        // Newton's step on J for Y(J) = y, with dY/dJ taken as 2Y/J.
        j = j - (fnj - y) * j / (2 * fnj);
    }
    return 0;
}

QRgb solve(double hueDegrees, double chroma, double lstar)
{
    // Near black, near white or without chroma the hue makes no difference, and the grey of that
    // tone is the answer.
    if (chroma < 0.0001 || lstar < 0.0001 || lstar > 99.9999)
        return ColorMath::argbFromLstar(lstar);
    const double hueRadians = ColorMath::sanitizeDegrees(hueDegrees) / 180 * kPi;
    const double y = ColorMath::yFromLstar(lstar);
    if (const QRgb exact = findResultByJ(hueRadians, chroma, y))
        return exact;
    return argbFromLinrgb(bisectToLimit(y, hueRadians));
}

} // namespace

namespace ColorMath {

// Undoes the sRGB transfer curve: level 128 gives about 21.6, not 50.
double linearized(int component)
{
    const double normalized = component / 255.0;
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear)
{
    const double normalized = linear / 100.0;
    const double v = normalized <= 0.0031308 ? normalized * 12.92
                                              : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Rounds to the nearest level, then clamps, so slightly negative or excessive channels become
    // 0 or 255.
    const double rounded = std::floor(v * 255.0 + 0.5);
    return int(std::clamp(rounded, 0.0, 255.0));
}

double yFromLstar(double lstar)
{
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y)
{
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(QRgb argb)
{
    const Vec3 lin{linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))};
    const double y = multiply(lin, kSrgbToXyz)[1];
    return 116.0 * labF(y / 100.0) - 16.0;
}

// L* 50 gives Y 18.4 and level 119. A tone below 0 or above 100 ends as black or white through the
// clamp.
QRgb argbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return qRgb(c, c, c);
}

double sanitizeDegrees(double degrees)
{
    // fmod keeps the sign of its input, hence the added turn: -30 gives 330, 730 gives 10.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

} // namespace ColorMath

// Alpha is forced to opaque, and all three coordinates are computed from the stored colour.
Hct::Hct(QRgb argb) : m_argb(argb | 0xFF000000u)
{
    const auto cam = cam16FromArgb(m_argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = ColorMath::lstarFromArgb(m_argb);
}

Hct Hct::fromArgb(QRgb argb)
{
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone)
{
    // The coordinates are read back from the 8-bit result, so they can differ from the request: a
    // chroma beyond sRGB comes back smaller.
    return Hct(solve(hue, chroma, tone));
}
