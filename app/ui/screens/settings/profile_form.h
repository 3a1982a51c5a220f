#pragma once
// The business profile on the settings page: the card's texts (ProfileCard)
// and the edit sheet's logic (ProfileForm): its starting texts, the count
// of filled fields, the save (the sheet stays open with its texts when the
// daemon refuses it), the logo (decoded before it is accepted, scaled down
// when huge, stored on this machine first and then sent to the daemon), and
// the accent colour's rules. Each lives with its card or sheet: an
// operation that ends after it closed shows nothing.

#include "core/models/profile_data.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <optional>

class ProfileCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString detailLine READ detailLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(int filledCount READ filledCount NOTIFY changed)
public:
    static constexpr int kCountedFields = 12;

    explicit ProfileCard(QObject* parent = nullptr);

    bool isEmpty() const;
    QString title() const;
    QString detailLine() const;
    QString description() const;
    int filledCount() const { return _countFilled(profile()); }

    // The twelve counted fields that are not empty (blanks count as text).
    static int _countFilled(const ProfileData& profile);

Q_SIGNALS:
    void changed();

private:
    static const ProfileData& profile();
};

class ProfileForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY logoChanged)
    // A data: address of the logo stored on this machine ("" when none).
    Q_PROPERTY(QString logoSource READ logoSource NOTIFY logoChanged)
    Q_PROPERTY(bool logoBusy READ logoBusy NOTIFY logoChanged)
    Q_PROPERTY(QString accentHex READ accentHex WRITE setAccentHex NOTIFY accentChanged)
    // Maps "name" and "hex" ("" for the PDF's default colour).
    Q_PROPERTY(QVariantList palette READ palette CONSTANT)
public:
    // A logo wider or higher than this is scaled down to fit before it is
    // stored; a file over kMaxLogoFileBytes is refused unread.
    static constexpr int kMaxLogoSide = 1024;
    static constexpr qint64 kMaxLogoFileBytes = 30 * 1024 * 1024;
    // A picture that needs no scaling but weighs more than this is stored
    // re-encoded (PNG), so that the preferences never hold megabytes.
    static constexpr qint64 kMaxStoredLogoBytes = 2 * 1024 * 1024;

    // Reads the profile and the logo stored on this machine.
    explicit ProfileForm(QObject* parent = nullptr);

    // The text a field starts with (its wire key, "user_name" ...).
    Q_INVOKABLE QString initialText(const QString& key) const;
    Q_INVOKABLE bool initialFranchise() const { return m_start.tvaFranchise(); }
    // How many of the texts hold something once trimmed.
    Q_INVOKABLE static int countFilled(const QStringList& texts);

    // `fields` maps the wire keys to the texts as typed and
    // "tva_franchise" to a bool; each text is trimmed. saved() follows
    // the daemon's "ok", failed(message) anything else.
    Q_INVOKABLE void save(const QVariantMap& fields);
    static ProfileData profileOf(const QVariantMap& fields);

    bool hasLogo() const { return m_logo.has_value(); }
    QString logoSource() const;
    bool logoBusy() const { return m_logoBusy; }
    Q_INVOKABLE void pickLogo();
    Q_INVOKABLE void clearLogo();

    // What a picked file becomes before it is stored: the file's bytes as
    // they are, or a PNG scaled down to kMaxLogoSide; none (with `error`)
    // when it does not decode as a picture.
    struct LogoCheck {
        std::optional<QByteArray> bytes;
        QString error;
    };
    static LogoCheck _prepareLogo(const QByteArray& file);

    QString accentHex() const { return m_accentHex; }
    void setAccentHex(const QString& hex);
    static QVariantList palette();
    // The colour of a text: "#" (optional) and six hexadecimal digits, else
    // #1B3F72.
    Q_INVOKABLE static QColor _toColor(const QString& text);
    Q_INVOKABLE static bool _isLight(const QColor& color);
    // What the free entry sets for a typed text: "#" and the six digits as
    // typed, or "" when the text is no colour (nothing changes then).
    Q_INVOKABLE static QString acceptedHex(const QString& text);
    // Whether `hex` is one of the palette's (ignoring case; "" is "Défaut").
    Q_INVOKABLE static bool inPalette(const QString& hex);
    Q_INVOKABLE static bool sameColour(const QString& a, const QString& b);

    QCoro::Task<> _save(const ProfileData& data);
    QCoro::Task<> _pickLogo();
    QCoro::Task<> _clearLogo();

Q_SIGNALS:
    void logoChanged();
    void accentChanged();
    void saved();
    void failed(const QString& message);
    // A message about the logo; tone "error" or "" (the default).
    void message(const QString& text, const QString& tone);

private:
    ProfileData m_start;
    QString m_accentHex;
    std::optional<QByteArray> m_logo;
    bool m_logoBusy = false;
    bool m_saving = false;
};
