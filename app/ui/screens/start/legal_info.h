#pragma once
// What the legal notice shows that is not fixed text: the version, the
// publisher's identity and the providers (settings of the build, see
// cmake/BuildSettings.cmake) and the current year.

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

class LegalInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString publisherName READ publisherName CONSTANT)
    Q_PROPERTY(QString publisherAddress READ publisherAddress CONSTANT)
    Q_PROPERTY(QString publisherSiret READ publisherSiret CONSTANT)
    Q_PROPERTY(QString publisherEmail READ publisherEmail CONSTANT)
    Q_PROPERTY(QString publisherWebsite READ publisherWebsite CONSTANT)
    Q_PROPERTY(QString publisherCourt READ publisherCourt CONSTANT)
    Q_PROPERTY(QString hostingCompany READ hostingCompany CONSTANT)
    Q_PROPERTY(QString hostingAddress READ hostingAddress CONSTANT)
    Q_PROPERTY(QString hostingPhone READ hostingPhone CONSTANT)
    Q_PROPERTY(QString aiProviderCompany READ aiProviderCompany CONSTANT)
    Q_PROPERTY(QString microsoftProviderCompany READ microsoftProviderCompany CONSTANT)
    // Read once, so that every place of the notice shows the same year.
    Q_PROPERTY(int currentYear READ currentYear CONSTANT)
public:
    explicit LegalInfo(QObject* parent = nullptr);

    QString version() const;      // "0.4.0", the build's version
    QString appVersion() const;   // "QUORVAL v0.4.0"
    QString publisherName() const;
    QString publisherAddress() const;  // two lines
    QString publisherSiret() const;
    QString publisherEmail() const;
    QString publisherWebsite() const;
    QString publisherCourt() const;
    QString hostingCompany() const;
    QString hostingAddress() const;
    QString hostingPhone() const;
    QString aiProviderCompany() const;
    QString microsoftProviderCompany() const;
    int currentYear() const { return m_year; }

private:
    int m_year;
};
