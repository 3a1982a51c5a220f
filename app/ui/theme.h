#pragma once
// The colours of the window: the Material 3 scheme of the application's
// seed, light or dark as ThemeProvider's mode says ("system" follows the
// desktop's preference as far as Qt can read it: the lightness of the
// platform palette's window colour, re-read when the palette changes).
// A change of theme fades every role to its new value over 200 ms, so the
// whole window recolours at once. Screens and the kit take every colour
// from here ("Theme.primary", "Theme.surfaceContainerHighest" ...), or from
// one of the fixed sets below where a screen keeps a look of its own.

#include "color_roles.h"

#include <QVariantAnimation>

class Theme : public ColorRoles {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    // The desktop's colour emoji family ("" when none): for a text that is
    // an emoji alone, in a font (monospace) whose own fallbacks are text fonts.
    Q_PROPERTY(QString emojiFamily READ emojiFamily CONSTANT)
    // The catalogue's fixed dark look, the same under either theme.
    Q_PROPERTY(ColorRoles* catalogueScheme READ catalogueScheme CONSTANT)
public:
    static Theme& instance();
    static Theme* create(QQmlEngine*, QJSEngine*);

    // The theme-change fade.
    static constexpr int changeAnimationMs = 200;

    QString fontFamily() const;
    QString emojiFamily() const;
    ColorRoles* catalogueScheme() const { return m_catalogue; }

    // `color` with its alpha replaced (state layers, tinted circles).
    Q_INVOKABLE QColor alpha(const QColor& color, qreal opacity) const;

    // The desktop's light/dark preference as Qt 6.4 sees it.
    static bool systemPrefersDark();

    // The application's Roboto faces that the system's fonts lack, and its
    // bold (theme.cpp says why), each once. Fontconfig scans every glyph of
    // a face it is given, so the root registers before its window
    // only the faces that the loading screen draws (`FirstFrame`: regular
    // and bold) and the others once that screen is shown; no other text is
    // laid out before then. A theme made without the root (tests, pictures)
    // registers them all on its creation. The first call also makes the
    // colour emoji font Roboto's first fallback (EmojiFont).
    enum class Faces { FirstFrame, All };
    static void registerFonts(Faces faces = Faces::All);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Theme();
    void follow(bool animated, bool force = false);
    void show(qreal progress);

    ColorScheme m_light;
    ColorScheme m_darkScheme;
    Colors m_from{};
    Colors m_to{};
    QVariantAnimation m_fade;
    ColorRoles* m_catalogue = nullptr;
};
