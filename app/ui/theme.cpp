#include "theme.h"

#include "cpp_owned.h"
#include "emoji_font.h"

#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/timing.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QPointer>
#include <QResource>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

QPointer<ThemeProvider>& followedProvider()
{
    static QPointer<ThemeProvider> provider;
    return provider;
}

struct FontFace {
    const char* file;
    bool firstFrame;
    // Registered even where the system has the face. Qt 6.4 draws a weight
    // that Roboto lacks (semibold, 600) in a face near it, and among the
    // system's files alone semibold falls to Medium; with the embedded Bold
    // registered before the font database is first read, it falls to Bold,
    // as the screens were drawn.
    bool always;
};
constexpr FontFace kFontFaces[] = {{"Regular", true, false},
                                   {"Bold", true, true},
                                   {"Italic", false, false},
                                   {"Medium", false, false},
                                   {"Black", false, false}};

// Which of kFontFaces have been given to the font database.
std::array<bool, std::size(kFontFaces)> registeredFaces{};

void registerEmbeddedFace(const char* file)
{
    const QString path = QStringLiteral(":/fonts/Roboto-%1.ttf").arg(QLatin1String(file));
    // Read where the resource lies when it is stored as it is: the font
    // database keeps its data, and a copy would stay on the heap.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
            reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
    else
        QFontDatabase::addApplicationFont(path);
}

} // namespace

void Theme::registerFonts(Faces faces)
{
    static const bool emojiFallback = [] {
        EmojiFont::fallBackOnColour(QStringLiteral("Roboto"));
        return true;
    }();
    Q_UNUSED(emojiFallback);
    const auto wanted = [faces](size_t i) {
        return !registeredFaces[i] && (faces == Faces::All || kFontFaces[i].firstFrame);
    };
    // The faces registered wherever the system has them come first, before
    // the font database is first read: registered after, they would not
    // take semibold.
    for (size_t i = 0; i < std::size(kFontFaces); ++i)
        if (wanted(i) && kFontFaces[i].always) {
            registeredFaces[i] = true;
            registerEmbeddedFace(kFontFaces[i].file);
        }
    // The others only where the system's fonts lack them: beside the
    // system's, a copy is read and kept for nothing, the font database
    // drawing the face from the system's file.
    static const QStringList systemFaces = QFontDatabase::styles(QStringLiteral("Roboto"));
    for (size_t i = 0; i < std::size(kFontFaces); ++i)
        if (wanted(i)) {
            registeredFaces[i] = true;
            if (!systemFaces.contains(QLatin1String(kFontFaces[i].file)))
                registerEmbeddedFace(kFontFaces[i].file);
        }
}

namespace {

QRgb mix(QRgb a, QRgb b, qreal t)
{
    auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)),
                 channel(qBlue(a), qBlue(b)), channel(qAlpha(a), qAlpha(b)));
}

// The catalogue keeps a dark look of its own whatever the theme: its page on
// 0F0F1A, cards and dialogs on 1E1E2E, filled buttons in 6B48FF, white
// texts; a drop-down's list a step lighter, so that it stands out from the
// dialog it opens in; the other roles are the seed's dark ones, with a red
// that reads on those dark surfaces for its deletions.
ColorRoles* catalogueRoles(const ColorScheme& dark, QObject* parent)
{
    using Role = ColorScheme::Role;
    constexpr QRgb page = 0xFF0F0F1A;
    constexpr QRgb container = 0xFF1E1E2E;
    constexpr QRgb menu = 0xFF2A2A3D;
    constexpr QRgb filled = 0xFF6B48FF;
    constexpr QRgb white = 0xFFFFFFFF;
    constexpr QRgb secondaryText = 0xFFBDBDCC;
    return new ColorRoles(dark,
                          {{Role::Background, page},
                           {Role::Surface, page},
                           {Role::SurfaceDim, page},
                           {Role::SurfaceContainerLowest, page},
                           {Role::SurfaceContainerLow, container},
                           {Role::SurfaceContainer, menu},
                           {Role::SurfaceContainerHigh, container},
                           {Role::SurfaceContainerHighest, container},
                           {Role::Primary, filled},
                           {Role::PrimaryContainer, filled},
                           {Role::SurfaceTint, filled},
                           {Role::OnPrimary, white},
                           {Role::OnPrimaryContainer, white},
                           {Role::OnBackground, white},
                           {Role::OnSurface, white},
                           {Role::OnSurfaceVariant, secondaryText},
                           {Role::Error, 0xFFEF5350},
                           {Role::OnError, white}},
                          parent);
}

} // namespace

Theme::Theme()
    : m_light(ColorScheme::tonalSpot(ColorScheme::appSeed, false)),
      m_darkScheme(ColorScheme::tonalSpot(ColorScheme::appSeed, true)),
      m_catalogue(catalogueRoles(m_darkScheme, this))
{
    // The root registers the faces itself, around its first frame.
    if (std::none_of(registeredFaces.begin(), registeredFaces.end(), [](bool r) { return r; }))
        registerFonts(Faces::All);
    for (int i = 0; i < ColorScheme::roleCount; ++i)
        m_colors[size_t(i)] = m_darkScheme.color(ColorScheme::Role(i));
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { show(v.toReal()); });
    qApp->installEventFilter(this);
}

Theme& Theme::instance()
{
    // Lives as long as the process; QML gets it with C++ ownership.
    static Theme* theme = new Theme();
    // Follows the registry's ThemeProvider, also after the registry was
    // rebuilt (tests).
    if (!followedProvider()) {
        ThemeProvider& provider = HolderRegistry::instance().theme();
        followedProvider() = &provider;
        connect(&provider, &ThemeProvider::changed, theme, [] { theme->follow(true); });
        theme->follow(false, true);
    }
    return *theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    return cppOwned(instance());
}

QString Theme::fontFamily() const
{
    return QStringLiteral("Roboto");
}

QString Theme::emojiFamily() const
{
    return EmojiFont::colourFamily();
}

QColor Theme::alpha(const QColor& color, qreal opacity) const
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

bool Theme::systemPrefersDark()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Theme::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        follow(true);
    return QObject::eventFilter(watched, event);
}

void Theme::follow(bool animated, bool force)
{
    ThemeProvider* provider = followedProvider();
    if (!provider)
        return;
    const auto mode = provider->mode();
    const bool dark =
        mode == ThemeProvider::Dark || (mode == ThemeProvider::System && systemPrefersDark());
    if (dark == m_dark && !force)
        return;
    m_dark = dark;
    const ColorScheme& target = dark ? m_darkScheme : m_light;
    m_from = m_colors;
    for (int i = 0; i < ColorScheme::roleCount; ++i)
        m_to[size_t(i)] = target.color(ColorScheme::Role(i));
    m_fade.stop();
    const int ms = int(Timing::scaled(std::chrono::milliseconds(changeAnimationMs)).count());
    if (!animated || ms <= 0) {
        show(1.0);
        return;
    }
    m_fade.setDuration(ms);
    m_fade.start();
}

void Theme::show(qreal progress)
{
    for (size_t i = 0; i < m_colors.size(); ++i)
        m_colors[i] = progress >= 1.0 ? m_to[i] : mix(m_from[i], m_to[i], progress);
    Q_EMIT changed();
}
