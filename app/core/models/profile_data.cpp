/*
 * Builds the profile value and decides when it counts as empty.
 */
#include "profile_data.h"

// Nearly all parameters are QString, so two swapped arguments still compile; callers must follow
// this order exactly.
ProfileData::ProfileData(QString userName, QString companyName, QString industry, QString location,
                         QString description, QString preferences, QString keyContacts,
                         QString siret, QString tvaIntracom, bool tvaFranchise, QString address,
                         QString phone, QString emailPro, QString formeJuridique,
                         QString mentionsLegales, QString couleurAccent)
    : m_userName(std::move(userName)), m_companyName(std::move(companyName)),
      m_industry(std::move(industry)), m_location(std::move(location)),
      m_description(std::move(description)), m_preferences(std::move(preferences)),
      m_keyContacts(std::move(keyContacts)), m_siret(std::move(siret)),
      m_tvaIntracom(std::move(tvaIntracom)), m_tvaFranchise(tvaFranchise),
      m_address(std::move(address)), m_phone(std::move(phone)), m_emailPro(std::move(emailPro)),
      m_formeJuridique(std::move(formeJuridique)), m_mentionsLegales(std::move(mentionsLegales)),
      m_couleurAccent(std::move(couleurAccent))
{
}

const ProfileData& ProfileData::empty()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers.
    static const ProfileData value;
    return value;
}

bool ProfileData::isEmpty() const
{
    // A profile holding only a siret or an address therefore still counts as empty, and is not
    // necessarily equal to empty().
    return m_userName.isEmpty() && m_companyName.isEmpty() && m_industry.isEmpty() &&
           m_location.isEmpty() && m_description.isEmpty();
}
