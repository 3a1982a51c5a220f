#pragma once
// What the contact form does beyond laying out: its starting values (a new
// contact, or the contact given to load()), the category's own fields, the
// follow-up date, the check that enables the save button, and the save
// through CrmProvider. Lives with its dialog: a save that ends after the
// dialog closed is dropped without a message.
//
// The contact's `extra` map is the daemon's and the agents' as much as the
// form's: a save starts from the stored map, writes the keys the form shows
// and removes only those of them left empty. Keys it does not show (a SIRET
// while the relation is "perso", the fields of another category, keys of
// the daemon) go back untouched.

#include "core/json.h"
#include "core/models/crm_contact.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqml.h>
#include <optional>

class CrmProvider;

class CrmContactForm : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    // The starting texts of the fields (a signal of their own, so that the
    // fields' bindings never overwrite what is typed).
    Q_PROPERTY(QString firstName READ firstName WRITE setFirstName NOTIFY loaded)
    Q_PROPERTY(QString lastName READ lastName WRITE setLastName NOTIFY loaded)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY loaded)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY loaded)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY loaded)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY loaded)
    Q_PROPERTY(QString tags READ tags WRITE setTags NOTIFY loaded)
    Q_PROPERTY(QString siret READ siret WRITE setSiret NOTIFY loaded)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(QString typeRelation READ typeRelation WRITE setTypeRelation NOTIFY changed)
    Q_PROPERTY(QString categorie READ categorie NOTIFY changed)
    // "Infos 🔨 Artisan"; "" for a category without fields of its own.
    Q_PROPERTY(QString extraHeading READ extraHeading NOTIFY changed)
    // The current category's fields with their starting texts:
    // [{key, label, icon, number, value}]. Changes only with the category.
    Q_PROPERTY(QVariantList extraFields READ extraFields NOTIFY extraFieldsChanged)
    Q_PROPERTY(bool hasFollowup READ hasFollowup NOTIFY changed)
    // "📅 Suivi : 5/3/2026" or "📅 Ajouter une date de suivi".
    Q_PROPERTY(QString followupText READ followupText NOTIFY changed)
    Q_PROPERTY(bool valid READ isValid NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    // [{value, label}] in the order the chips show.
    Q_PROPERTY(QVariantList categorieOptions READ categorieOptions CONSTANT)
public:
    struct ExtraFieldDef {
        const char* key;
        QString label;
        const char* icon;
        bool number;
    };

    // A new contact's form, saved through the registry's holder.
    explicit CrmContactForm(QObject* parent = nullptr);
    CrmContactForm(CrmProvider* crm, QObject* parent);

    // The fields of a category, in order; none for "autre" or any category
    // without fields of its own.
    static const QList<ExtraFieldDef>& extraFieldDefs(const QString& categorie);
    // "💼 Autre", "🔨 Artisan", "🛒 Commerce", "🏨 Hébergement", "👤 Perso";
    // "💼 Autre" for any other value.
    static QString categorieLabel(const QString& categorie);
    static QVariantList categorieOptions();
    // The tags text cut at every comma, each piece trimmed, empty ones
    // dropped; order and repeats stay.
    static QStringList parsedTags(const QString& text);
    // A stored extra value as the form shows it: a text as it is, a number
    // in its plain form, null as nothing.
    static QString textOf(const Json& value);

    // Opens the form on a contact (a crmContact) or, given anything else,
    // on a new one.
    Q_INVOKABLE void load(const QVariant& contact);
    void loadContact(const std::optional<CrmContact>& contact);

    bool editing() const { return m_contact.has_value(); }
    QString firstName() const { return m_firstName; }
    void setFirstName(const QString& text) { setText(m_firstName, text); }
    QString lastName() const { return m_lastName; }
    void setLastName(const QString& text) { setText(m_lastName, text); }
    QString company() const { return m_company; }
    void setCompany(const QString& text) { setText(m_company, text); }
    QString email() const { return m_email; }
    void setEmail(const QString& text) { setText(m_email, text); }
    QString phone() const { return m_phone; }
    void setPhone(const QString& text) { setText(m_phone, text); }
    QString notes() const { return m_notes; }
    void setNotes(const QString& text) { setText(m_notes, text); }
    QString tags() const { return m_tags; }
    void setTags(const QString& text) { setText(m_tags, text); }
    QString siret() const { return m_siret; }
    void setSiret(const QString& text) { setText(m_siret, text); }
    QString status() const { return m_status; }
    void setStatus(const QString& status) { setText(m_status, status); }
    QString typeRelation() const { return m_typeRelation; }
    void setTypeRelation(const QString& type) { setText(m_typeRelation, type); }
    QString categorie() const { return m_categorie; }
    QString extraHeading() const;
    QVariantList extraFields() const;
    // Any category chip, the selected one too: its fields start empty.
    Q_INVOKABLE void chooseCategorie(const QString& categorie);
    Q_INVOKABLE void setExtraValue(const QString& key, const QString& text);

    bool hasFollowup() const { return m_followup.has_value(); }
    QString followupText() const;
    // The follow-up as Unix seconds (fraction dropped), or nullopt.
    std::optional<qint64> followupUnix() const;
    // The day picked, at its local midnight.
    Q_INVOKABLE void setFollowupDay(qint64 unixSeconds);
    Q_INVOKABLE void clearFollowup();
    // Where the date picker opens: the follow-up, or a week from now.
    Q_INVOKABLE qint64 pickerInitialUnix() const;
    // Yesterday and three years of 365 days from today (local midnights).
    Q_INVOKABLE qint64 pickerFirstUnix() const;
    Q_INVOKABLE qint64 pickerLastUnix() const;

    // A name or a company, and a SIRET for a "pro" relation.
    bool isValid() const;
    bool saving() const { return m_saving; }
    bool showsSiret() const { return m_typeRelation == QLatin1String("pro"); }

    // What a save sends as `extra`: the stored map (empty for a new contact)
    // with the shown keys written or, when left empty, removed.
    Json parsedExtra() const;

    // Creates or updates the contact when valid and not already saving;
    // finished() tells the outcome with the snack bar's text.
    Q_INVOKABLE void submit();

Q_SIGNALS:
    void loaded();
    void changed();
    void extraFieldsChanged();
    void finished(bool saved, const QString& message);

private:
    void setText(QString& field, const QString& text);
    void rebuildExtra(const Json& existing);
    QCoro::Task<> _submit();

    QPointer<CrmProvider> m_crm;
    std::optional<CrmContact> m_contact;
    QString m_firstName, m_lastName, m_company, m_email, m_phone, m_notes, m_tags, m_siret;
    QString m_status = QStringLiteral("prospect");
    QString m_typeRelation = QStringLiteral("pro");
    QString m_categorie = QStringLiteral("autre");
    // The current category's fields, in their order: key and text.
    QList<std::pair<QString, QString>> m_extra;
    std::optional<QDateTime> m_followup;
    bool m_saving = false;
};
