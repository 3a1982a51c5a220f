/*
 * Holds an editable copy of one contact, or of a blank one, and sends it to the holder as an
 * update or a creation. load() fills the fields, the setters change them and announce it, submit()
 * checks them, and _submit() waits for the holder and reports through finished(). Whether
 * m_contact is set decides between updating and creating. The category chooses the extra fields:
 * m_extra holds their texts in the order of extraFieldDefs(m_categorie), so it has to be rebuilt
 * whenever the category changes.
 */
#include "crm_contact_form.h"

#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/formats.h"

#include <cmath>

namespace {

const QString kFollowupPrefix = QStringLiteral("📅 Suivi : ");
const QString kNoFollowup = QStringLiteral("📅 Ajouter une date de suivi");
constexpr int kPickerDaysAhead = 1095;
constexpr int kDefaultFollowupDays = 7;

QString trimmed(const QString& text)
{
    return text.trimmed();
}

} // namespace

CrmContactForm::CrmContactForm(QObject* parent) : CrmContactForm(&HolderRegistry::instance().crm(), parent)
{
}

CrmContactForm::CrmContactForm(CrmProvider* crm, QObject* parent) : QObject(parent), m_crm(crm)
{
}

// The returned lists are static, so references to them stay valid. Their order is the order on
// screen and the one m_extra follows. "autre" and unknown categories have no extra field.
const QList<CrmContactForm::ExtraFieldDef>& CrmContactForm::extraFieldDefs(const QString& categorie)
{
    // The first item is the key under which the value is stored in the contact's extra data; if it
    // were renamed, values already saved under the old key would no longer be found on loading.
    static const QList<ExtraFieldDef> artisan{
        {"specialite", QStringLiteral("Spécialité"), "construction", false},
        {"zone_intervention", QStringLiteral("Zone d'intervention"), "place", false},
        {"certifications", QStringLiteral("Certifications"), "verified", false},
    };
    static const QList<ExtraFieldDef> commerce{
        {"type_commerce", QStringLiteral("Type de commerce"), "store", false},
        {"secteur", QStringLiteral("Secteur d'activité"), "category", false},
    };
    static const QList<ExtraFieldDef> hebergement{
        {"type_hebergement", QStringLiteral("Type (hôtel, gîte…)"), "hotel", false},
        {"nb_chambres", QStringLiteral("Nb. chambres"), "bed", true},
        {"classement", QStringLiteral("Classement (étoiles)"), "star", false},
    };
    static const QList<ExtraFieldDef> perso{
        {"relation", QStringLiteral("Relation (ami, famille…)"), "people", false},
        {"date_naissance", QStringLiteral("Date de naissance"), "cake", false},
    };
    static const QList<ExtraFieldDef> none;
    if (categorie == QLatin1String("artisan"))
        return artisan;
    if (categorie == QLatin1String("commerce"))
        return commerce;
    if (categorie == QLatin1String("hebergement"))
        return hebergement;
    if (categorie == QLatin1String("perso"))
        return perso;
    return none;
}

// A category without a case of its own reads as "Autre".
QString CrmContactForm::categorieLabel(const QString& categorie)
{
    if (categorie == QLatin1String("artisan"))
        return QStringLiteral("🔨 Artisan");
    if (categorie == QLatin1String("commerce"))
        return QStringLiteral("🛒 Commerce");
    if (categorie == QLatin1String("hebergement"))
        return QStringLiteral("🏨 Hébergement");
    if (categorie == QLatin1String("perso"))
        return QStringLiteral("👤 Perso");
    return QStringLiteral("💼 Autre");
}

QVariantList CrmContactForm::categorieOptions()
{
    QVariantList out;
    for (const char* value : {"autre", "artisan", "commerce", "hebergement", "perso"}) {
        const QString v = QString::fromLatin1(value);
        out.append(QVariantMap{{QStringLiteral("value"), v}, {QStringLiteral("label"), categorieLabel(v)}});
    }
    return out;
}

// " vip, ,Paris " gives "vip" and "Paris". Repeated tags are kept, and a tag that itself contains
// a comma comes back from the form as two.
QStringList CrmContactForm::parsedTags(const QString& text)
{
    QStringList tags;
    for (const QString& piece : text.split(u',')) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

// Extra data may hold any JSON type, while the form edits text only. A string comes out without
// its quotes, the integer 12 as "12", 3.0 as "3", and a boolean, list or object as its JSON text.
QString CrmContactForm::textOf(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned())
        return JsonUtil::dump(value);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole values below 1e15 are written without decimals; the others, 3.5 for example, go to
        // the shortest decimal form.
        return std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15 ? Formats::fixed(d, 0)
                                                                          : Formats::shortestDecimal(d);
    }
    return JsonUtil::dump(value);
}

// The common path of the text setters: an unchanged text emits nothing, so a field writing its own
// value back starts no new round of updates.
void CrmContactForm::setText(QString& field, const QString& text)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

// Anything other than a CrmContact, an undefined value from QML included, opens a blank form for a
// new contact.
void CrmContactForm::load(const QVariant& contact)
{
    if (contact.metaType() == QMetaType::fromType<CrmContact>())
        loadContact(contact.value<CrmContact>());
    else
        loadContact(std::nullopt);
}

void CrmContactForm::loadContact(const std::optional<CrmContact>& contact)
{
    m_contact = contact;
    // A new contact starts from the defaults of CrmContact, its status, relation and category
    // included.
    const CrmContact c = contact.value_or(CrmContact());
    m_firstName = c.firstName();
    m_lastName = c.lastName();
    m_company = c.company();
    m_email = c.email();
    m_phone = c.phone();
    m_notes = c.notes();
    // Joined with the separator that parsedTags() splits on, so tags without commas survive an
    // unchanged save.
    m_tags = c.tags().join(QStringLiteral(", "));
    const Json extra = c.extra();
    const auto siret = extra.find("siret");
    m_siret = siret != extra.end() ? textOf(*siret) : QString();
    m_status = c.status();
    m_typeRelation = c.typeRelation();
    m_categorie = c.categorie();
    // Cleared first, or the date of the contact loaded before would remain on one that has none.
    m_followup.reset();
    if (c.nextFollowupUnix())
        m_followup = QDateTime::fromSecsSinceEpoch(*c.nextFollowupUnix());
    // Has to follow the assignment of m_categorie, which decides the fields built here.
    rebuildExtra(extra);
    Q_EMIT loaded();
    Q_EMIT changed();
}

// Makes one entry per field of the current category, even when the contact has no value for it;
// such an entry starts empty.
void CrmContactForm::rebuildExtra(const Json& existing)
{
    m_extra.clear();
    for (const ExtraFieldDef& def : extraFieldDefs(m_categorie)) {
        const auto it = existing.is_object() ? existing.find(def.key) : existing.end();
        m_extra.append({QString::fromLatin1(def.key),
                        existing.is_object() && it != existing.end() ? textOf(*it) : QString()});
    }
    Q_EMIT extraFieldsChanged();
}

QString CrmContactForm::extraHeading() const
{
    return extraFieldDefs(m_categorie).isEmpty() ? QString()
                                                 : QStringLiteral("Infos ") + categorieLabel(m_categorie);
}

QVariantList CrmContactForm::extraFields() const
{
    QVariantList out;
    const QList<ExtraFieldDef>& defs = extraFieldDefs(m_categorie);
    // Labels and texts are paired by position; the double bound keeps the loop inside both lists
    // should their lengths differ.
    for (qsizetype i = 0; i < defs.size() && i < m_extra.size(); ++i) {
        out.append(QVariantMap{{QStringLiteral("key"), m_extra.at(i).first},
                               {QStringLiteral("label"), defs.at(i).label},
                               {QStringLiteral("icon"), QString::fromLatin1(defs.at(i).icon)},
                               {QStringLiteral("number"), defs.at(i).number},
                               {QStringLiteral("value"), m_extra.at(i).second}});
    }
    return out;
}

void CrmContactForm::chooseCategorie(const QString& categorie)
{
    m_categorie = categorie;
    // The empty object makes the new category's fields start blank, even when the same category is
    // chosen again. Stored values of the previous category are not removed: parsedExtra() starts
    // from the loaded data and changes only the fields on display.
    rebuildExtra(Json::object());
    Q_EMIT changed();
}

// A key that is not among the current fields is ignored, and setting the same text emits nothing.
void CrmContactForm::setExtraValue(const QString& key, const QString& text)
{
    for (auto& entry : m_extra) {
        if (entry.first == key && entry.second != text) {
            entry.second = text;
            Q_EMIT changed();
        }
    }
}

QString CrmContactForm::followupText() const
{
    return m_followup ? kFollowupPrefix + Formats::shortDate(m_followup->date()) : kNoFollowup;
}

std::optional<qint64> CrmContactForm::followupUnix() const
{
    if (!m_followup)
        return std::nullopt;
    return m_followup->toMSecsSinceEpoch() / 1000;
}

void CrmContactForm::setFollowupDay(qint64 unixSeconds)
{
    const QDate day = QDateTime::fromSecsSinceEpoch(unixSeconds).date();
    // A time that gives no valid date leaves the current follow-up as it was.
    if (!day.isValid())
        return;
    // Only the day counts: a pick at 14:30 becomes the start of that day in local time, which is
    // not 00:00 where a clock change skips midnight.
    m_followup = day.startOfDay();
    Q_EMIT changed();
}

void CrmContactForm::clearFollowup()
{
    if (!m_followup)
        return;
    m_followup.reset();
    Q_EMIT changed();
}

// Opens on the chosen day if there is one, otherwise a week from now.
qint64 CrmContactForm::pickerInitialUnix() const
{
    return m_followup ? m_followup->toSecsSinceEpoch()
                      : Clock::now().addDays(kDefaultFollowupDays).toSecsSinceEpoch();
}

// Yesterday is the earliest day offered.
qint64 CrmContactForm::pickerFirstUnix() const
{
    return Clock::now().date().addDays(-1).startOfDay().toSecsSinceEpoch();
}

qint64 CrmContactForm::pickerLastUnix() const
{
    return Clock::now().date().addDays(kPickerDaysAhead).startOfDay().toSecsSinceEpoch();
}

// One name among first name, last name and company is enough, and spaces alone do not count. The
// SIRET is required only while its field is shown.
bool CrmContactForm::isValid() const
{
    if (trimmed(m_firstName).isEmpty() && trimmed(m_lastName).isEmpty() && trimmed(m_company).isEmpty())
        return false;
    return !showsSiret() || !trimmed(m_siret).isEmpty();
}

Json CrmContactForm::parsedExtra() const
{
    // Starting from the loaded data preserves the keys this form does not show.
    Json extra = m_contact ? m_contact->extra() : Json::object();
    const auto put = [&extra](const QString& key, const QString& text) {
        const std::string k = toStd(key);
        const QString value = text.trimmed();
        // An emptied field removes its key instead of storing an empty text.
        if (value.isEmpty())
            extra.erase(k);
        else
            extra[k] = toStd(value);
    };
    // While the field is hidden, a SIRET already stored is left as it is.
    if (showsSiret())
        put(QStringLiteral("siret"), m_siret);
    for (const auto& [key, text] : m_extra)
        put(key, text);
    return extra;
}

void CrmContactForm::submit()
{
    // m_saving stops a second click from sending the contact twice; _submit() sets it before its
    // first wait, so it is in force when this call returns.
    if (!isValid() || m_saving || !m_crm)
        return;
    _submit();
}

QCoro::Task<> CrmContactForm::_submit()
{
    // The form can be closed during the request, so this pointer is checked before any member is
    // touched again.
    QPointer<CrmContactForm> self(this);
    QPointer<CrmProvider> crm = m_crm;
    m_saving = true;
    Q_EMIT changed();
    bool saved = false;
    // Remembered before the wait, since loading another contact meanwhile would change m_contact
    // and with it the final message.
    const bool editing = m_contact.has_value();
    if (editing) {
        CrmProvider::ContactChanges changes;
        changes.firstName = trimmed(m_firstName);
        changes.lastName = trimmed(m_lastName);
        changes.company = trimmed(m_company);
        changes.email = trimmed(m_email);
        changes.phone = trimmed(m_phone);
        changes.status = m_status;
        changes.typeRelation = m_typeRelation;
        changes.categorie = m_categorie;
        changes.tags = parsedTags(m_tags);
        changes.notes = trimmed(m_notes);
        changes.extra = parsedExtra();
        changes.nextFollowupUnix = followupUnix();
        // An empty date alone does not tell "removed" from "never had one". The flag is set only
        // when the loaded contact had a date and the form no longer does.
        changes.clearFollowup = m_contact->nextFollowupUnix().has_value() && !m_followup;
        const QString id = m_contact->id();
        saved = co_await crm->updateContact(id, changes);
    } else {
        CrmProvider::NewContact contact;
        contact.firstName = trimmed(m_firstName);
        contact.lastName = trimmed(m_lastName);
        contact.company = trimmed(m_company);
        contact.email = trimmed(m_email);
        contact.phone = trimmed(m_phone);
        contact.status = m_status;
        contact.typeRelation = m_typeRelation;
        contact.categorie = m_categorie;
        contact.tags = parsedTags(m_tags);
        contact.notes = trimmed(m_notes);
        contact.extra = parsedExtra();
        contact.nextFollowupUnix = followupUnix();
        saved = co_await crm->createContact(contact);
    }
    if (!self)
        co_return;
    // Reset before finished() is emitted, so a handler of that signal finds the form ready to
    // submit again.
    m_saving = false;
    Q_EMIT changed();
    // A failure gives the same message for both cases; only a success tells an update from a
    // creation.
    Q_EMIT finished(saved, !saved ? QStringLiteral("Erreur. Daemon connecté ?")
                           : editing ? QStringLiteral("Contact mis à jour.")
                                     : QStringLiteral("Contact ajouté au CRM."));
}
