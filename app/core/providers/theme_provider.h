#pragma once
// The user's theme choice (light, system or dark; dark until the stored
// choice is read), kept under "theme_mode" in the preferences store. A
// change notifies before it is saved, so the window follows at once; load
// and save failures never reach the screens.

#include <QObject>
#include <QString>

class ThemeProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)
public:
    enum Mode { Light, System, Dark };
    Q_ENUM(Mode)

    explicit ThemeProvider(QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    // True only for the dark choice ("system" is resolved by the window).
    bool isDark() const { return m_mode == Dark; }

    // Dark becomes light; light and system become dark.
    Q_INVOKABLE void toggle();
    // Returns once the new choice is saved (or its save has failed).
    Q_INVOKABLE void setMode(ThemeProvider::Mode mode);

    static QString storedText(Mode mode);
    static Mode fromStoredText(const QString& text);

Q_SIGNALS:
    void changed();

private:
    void _load();

    Mode m_mode = Dark;
};
