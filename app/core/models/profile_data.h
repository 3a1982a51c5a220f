#pragma once
// The user's business identity as the daemon stores it: who the user is,
// the company, its identifiers, address and contacts, the legal mentions and
// the accent colour of the documents. An immutable value; a change makes a
// new one. The wire mapping belongs to ProfileProvider.

#include <QMetaType>
#include <QString>

class ProfileData {
    Q_GADGET
    Q_PROPERTY(QString userName READ userName CONSTANT)
    Q_PROPERTY(QString companyName READ companyName CONSTANT)
    Q_PROPERTY(QString industry READ industry CONSTANT)
    Q_PROPERTY(QString location READ location CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString preferences READ preferences CONSTANT)
    Q_PROPERTY(QString keyContacts READ keyContacts CONSTANT)
    Q_PROPERTY(QString siret READ siret CONSTANT)
    Q_PROPERTY(QString tvaIntracom READ tvaIntracom CONSTANT)
    Q_PROPERTY(bool tvaFranchise READ tvaFranchise CONSTANT)
    Q_PROPERTY(QString address READ address CONSTANT)
    Q_PROPERTY(QString phone READ phone CONSTANT)
    Q_PROPERTY(QString emailPro READ emailPro CONSTANT)
    Q_PROPERTY(QString formeJuridique READ formeJuridique CONSTANT)
    Q_PROPERTY(QString mentionsLegales READ mentionsLegales CONSTANT)
    Q_PROPERTY(QString couleurAccent READ couleurAccent CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty CONSTANT)
public:
    // The empty profile: every text empty, tvaFranchise false.
    ProfileData() = default;
    ProfileData(QString userName, QString companyName, QString industry, QString location,
                QString description, QString preferences, QString keyContacts, QString siret,
                QString tvaIntracom, bool tvaFranchise, QString address, QString phone,
                QString emailPro, QString formeJuridique, QString mentionsLegales,
                QString couleurAccent);

    // The one shared empty profile.
    static const ProfileData& empty();

    const QString& userName() const { return m_userName; }
    const QString& companyName() const { return m_companyName; }
    const QString& industry() const { return m_industry; }
    const QString& location() const { return m_location; }
    const QString& description() const { return m_description; }
    const QString& preferences() const { return m_preferences; }
    const QString& keyContacts() const { return m_keyContacts; }
    const QString& siret() const { return m_siret; }
    const QString& tvaIntracom() const { return m_tvaIntracom; }
    bool tvaFranchise() const { return m_tvaFranchise; }
    const QString& address() const { return m_address; }
    const QString& phone() const { return m_phone; }
    const QString& emailPro() const { return m_emailPro; }
    const QString& formeJuridique() const { return m_formeJuridique; }
    const QString& mentionsLegales() const { return m_mentionsLegales; }
    const QString& couleurAccent() const { return m_couleurAccent; }

    // Nobody filled in who the user is: the name, company, industry,
    // location and description are all empty (the other fields do not count).
    bool isEmpty() const;

    bool operator==(const ProfileData&) const = default;

private:
    QString m_userName;
    QString m_companyName;
    QString m_industry;
    QString m_location;
    QString m_description;
    QString m_preferences;
    QString m_keyContacts;
    QString m_siret;
    QString m_tvaIntracom;
    bool m_tvaFranchise = false;
    QString m_address;
    QString m_phone;
    QString m_emailPro;
    QString m_formeJuridique;
    QString m_mentionsLegales;
    QString m_couleurAccent;
};

Q_DECLARE_METATYPE(ProfileData)
