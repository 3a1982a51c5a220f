/*
 * Turns the build's constants into the strings that the legal notice binds to in QML. Nearly
 * everything is converted on demand from UTF-8 through one helper; the year alone is stored.
 */
#include "legal_info.h"

#include "core/build_config.h"
#include "core/clock.h"

namespace {
QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// The year is taken when the object is created and stays put: an application left running past New
// Year keeps showing the old one, in line with the CONSTANT property.
LegalInfo::LegalInfo(QObject* parent) : QObject(parent), m_year(Clock::now().date().year()) {}

QString LegalInfo::version() const
{
    return text(BuildConfig::version);
}

// Built on version(), so the two cannot disagree.
QString LegalInfo::appVersion() const
{
    return QStringLiteral("QUORVAL v") + version();
}

QString LegalInfo::publisherName() const { return text(BuildConfig::Legal::publisherName); }
// The newline is always inserted, even if one of the two lines is empty in the build's settings.
QString LegalInfo::publisherAddress() const
{
    return text(BuildConfig::Legal::publisherAddressLine1) + QLatin1Char('\n') +
           text(BuildConfig::Legal::publisherAddressLine2);
}
QString LegalInfo::publisherSiret() const { return text(BuildConfig::Legal::publisherSiret); }
QString LegalInfo::publisherEmail() const { return text(BuildConfig::Legal::publisherEmail); }
QString LegalInfo::publisherWebsite() const { return text(BuildConfig::Legal::publisherWebsite); }
QString LegalInfo::publisherCourt() const { return text(BuildConfig::Legal::publisherCourt); }
QString LegalInfo::hostingCompany() const { return text(BuildConfig::Legal::hostingCompany); }
QString LegalInfo::hostingAddress() const { return text(BuildConfig::Legal::hostingAddress); }
QString LegalInfo::hostingPhone() const { return text(BuildConfig::Legal::hostingPhone); }
QString LegalInfo::aiProviderCompany() const { return text(BuildConfig::Legal::aiProviderCompany); }
QString LegalInfo::microsoftProviderCompany() const
{
    return text(BuildConfig::Legal::microsoftProviderCompany);
}
