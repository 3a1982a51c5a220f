#pragma once
// QML faces of the static services: the onboarding flag and the logo store.
// They hold no state of their own; they forward to the C++ services.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqml.h>
#include <optional>

class OnboardingCacheQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OnboardingCache)
    QML_SINGLETON
    Q_PROPERTY(bool hasSeen READ hasSeen NOTIFY changed)
public:
    using QObject::QObject;
    bool hasSeen() const;
    // The onboarding's finish: always lets the user go on (see OnboardingCache).
    Q_INVOKABLE void markSeen();

Q_SIGNALS:
    void changed();
};

class LogoServiceQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LogoService)
    QML_SINGLETON
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY changed)
    // A data: URL of the stored logo for an Image, or empty without a logo.
    Q_PROPERTY(QString source READ source NOTIFY changed)
public:
    using QObject::QObject;
    bool hasLogo() const;
    QString source() const;

    // Stores the bytes of a picked image file. A file that cannot be read or
    // a store that cannot be written throws a JavaScript Error in the caller.
    Q_INVOKABLE void setLogoFromFile(const QUrl& file);
    Q_INVOKABLE void clearLogo();

Q_SIGNALS:
    void changed();

private:
    static std::optional<QByteArray> readLogo();
    void throwToCaller(const QString& message);
};
