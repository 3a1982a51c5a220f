/*
 * Turns a commercial document between its JSON form and an immutable value, and derives totals,
 * lateness, labels and colours from the stored fields. Both readers go through one template, which
 * fills a default document key by key, and toJson writes the same keys back. The lateness and
 * invoicing rules build on each other: the invoice rule calls the general one with a time given by
 * the caller, and canBecomeInvoice expects the set made by invoicedQuoteIds. Nothing is cached, so
 * isOverdue can change its answer between two calls on the same value.
 */
#include "devis_document.h"

#include "core/clock.h"
#include "core/models/wire_read.h"
#include "core/unix_millis.h"

namespace {

// Each enumerator is the position of its key in kKeys, so both lists must keep the same order:
// swapping two entries in one of them would store a value in the wrong field. A new key needs an
// entry in both, a case in readFrom and a line in toJson.
enum Key {
    Id,
    Numero,
    TypeDoc,
    Status,
    ContactId,
    ClientNom,
    ClientEmail,
    ClientAdresse,
    ClientSiret,
    DateUnix,
    ValiditeJours,
    EcheanceUnix,
    Objet,
    Lignes,
    TauxTvaDefaut,
    Notes,
    DevisOrigineId,
    CreatedAtUnix,
    UpdatedAtUnix,
    // Comes out as 19, the number of keys before it, and sizes kKeys; it must stay last. A name
    // missing from the array would still compile and leave an empty entry at its end.
    KeyCount
};
constexpr std::string_view kKeys[KeyCount] = {"id",
                                              "numero",
                                              "type_doc",
                                              "status",
                                              "contact_id",
                                              "client_nom",
                                              "client_email",
                                              "client_adresse",
                                              "client_siret",
                                              "date_unix",
                                              "validite_jours",
                                              "echeance_unix",
                                              "objet",
                                              "lignes",
                                              "taux_tva_defaut",
                                              "notes",
                                              "devis_origine_id",
                                              "created_at_unix",
                                              "updated_at_unix"};

Json optionalText(const std::optional<QString>& value)
{
    return value ? Json(toStd(*value)) : Json();
}

// A variant holding nullptr reaches QML as null, whereas a default QVariant would arrive as
// undefined.
QVariant optionalVariant(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

// seconds × 1000 < nowMs, without forming seconds × 1000 (which may not fit).
bool secondsBefore(qint64 seconds, qint64 nowMs)
{
    // Works on whole seconds and the milliseconds left over. With a limit of 5 s, a time of 5000
    // ms is not yet past it (equal seconds, no remainder), but 5001 ms is.
    const UnixMillis now = UnixMillis::of(nowMs);
    return seconds < now.seconds || (seconds == now.seconds && now.millis > 0);
}

// This overload and the next give readFrom one name to call for either kind of JSON value; the
// compiler picks by argument type.
QList<DevisLigne> readLignes(const Json& value)
{
    return DevisLignes::fromJson(value);
}

QList<DevisLigne> readLignes(const JsonElement& value)
{
    return DevisLignes::fromElement(value);
}

} // namespace

DevisDocument DevisDocument::fromJson(const Json& object)
{
    return readFrom(object);
}

DevisDocument DevisDocument::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

// Defined here and not in the header because fromJson and fromElement, its two users, are in this
// file too.
template <class Value>
DevisDocument DevisDocument::readFrom(const Value& object)
{
    // Starts from the member defaults, so a key absent from the object leaves its field as it was:
    // type "devis", status "brouillon", 30 days of validity, a rate of 20.
    DevisDocument d;
    // Generic in the value's type, so that the same switch serves both JSON forms; the index
    // selects the field and the key is passed on to the readers.
    const auto read = [&d](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Id:
            d.m_id = WireRead::text(v, key);
            break;
        case Numero:
            d.m_numero = WireRead::text(v, key);
            break;
        case TypeDoc:
            d.m_typeDoc = WireRead::word(v, key);
            break;
        case Status:
            d.m_status = WireRead::word(v, key);
            break;
        case ContactId:
            d.m_contactId = WireRead::text(v, key);
            break;
        case ClientNom:
            d.m_clientNom = WireRead::text(v, key);
            break;
        case ClientEmail:
            d.m_clientEmail = WireRead::text(v, key);
            break;
        case ClientAdresse:
            d.m_clientAdresse = WireRead::text(v, key);
            break;
        case ClientSiret:
            d.m_clientSiret = WireRead::text(v, key);
            break;
        case DateUnix:
            d.m_dateUnix = WireRead::unixSeconds(v, key);
            break;
        case ValiditeJours:
            d.m_validiteJours = WireRead::smallInteger(v, key);
            break;
        case EcheanceUnix:
            d.m_echeanceUnix = WireRead::unixSeconds(v, key);
            break;
        case Objet:
            d.m_objet = WireRead::text(v, key);
            break;
        case Lignes:
            d.m_lignes = readLignes(v);
            break;
        case TauxTvaDefaut:
            d.m_tauxTvaDefaut = WireRead::number(v, key);
            break;
        case Notes:
            d.m_notes = WireRead::text(v, key);
            break;
        case DevisOrigineId:
            d.m_devisOrigineId = WireRead::text(v, key);
            break;
        case CreatedAtUnix:
            d.m_createdAtUnix = WireRead::unixSeconds(v, key);
            break;
        case UpdatedAtUnix:
            d.m_updatedAtUnix = WireRead::unixSeconds(v, key);
            break;
        }
    };
    WireRead::forEachMember(object, "(document)", kKeys, KeyCount, read);
    return d;
}

Json DevisDocument::toJson() const
{
    // The key names are written out again here rather than taken from kKeys, so a renamed key has
    // to be changed in both places to survive a round trip.
    Json out = Json::object();
    out["id"] = toStd(m_id);
    out["numero"] = toStd(m_numero);
    out["type_doc"] = toStd(m_typeDoc);
    out["status"] = toStd(m_status);
    out["contact_id"] = optionalText(m_contactId);
    out["client_nom"] = toStd(m_clientNom);
    out["client_email"] = toStd(m_clientEmail);
    out["client_adresse"] = toStd(m_clientAdresse);
    out["client_siret"] = toStd(m_clientSiret);
    out["date_unix"] = m_dateUnix;
    out["validite_jours"] = m_validiteJours;
    // Both branches have to be Json, since a plain number and a null have no common type; an unset
    // due date is written as null and not left out.
    out["echeance_unix"] = m_echeanceUnix ? Json(*m_echeanceUnix) : Json();
    out["objet"] = toStd(m_objet);
    out["lignes"] = DevisLignes::toJson(m_lignes);
    out["taux_tva_defaut"] = m_tauxTvaDefaut;
    out["notes"] = toStd(m_notes);
    out["devis_origine_id"] = optionalText(m_devisOrigineId);
    out["created_at_unix"] = m_createdAtUnix;
    out["updated_at_unix"] = m_updatedAtUnix;
    return out;
}

QDateTime DevisDocument::date() const
{
    // Qt counts in milliseconds: a stored 86,400 s becomes 86,400,000 ms, one day after the epoch,
    // shown in local time.
    return QDateTime::fromMSecsSinceEpoch(m_dateUnix * 1000);
}

std::optional<QDateTime> DevisDocument::echeance() const
{
    if (!m_echeanceUnix)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*m_echeanceUnix * 1000);
}

// A document without lines totals 0. Two lines of 90 and 10 net at 20 percent give 100 here, 18 +
// 2 = 20 in totalTva and 120 in totalTtc.
double DevisDocument::totalHt() const
{
    double sum = 0;
    for (const DevisLigne& line : m_lignes)
        sum += line.montantHt();
    return sum;
}

double DevisDocument::totalTva() const
{
    double sum = 0;
    for (const DevisLigne& line : m_lignes)
        sum += line.montantTva();
    return sum;
}

// Adds up each line's own total instead of calling the two methods above, so in floating point the
// result can differ from their sum in the last digits.
double DevisDocument::totalTtc() const
{
    double sum = 0;
    for (const DevisLigne& line : m_lignes)
        sum += line.totalTtc();
    return sum;
}

bool DevisDocument::isOverdue() const
{
    return isOverdueAt(Clock::now().toMSecsSinceEpoch());
}

// The order of the tests is the rule: a settled status ends the question, then an explicit due
// date decides, and the validity period counts just for quotes that have none.
bool DevisDocument::isOverdueAt(qint64 nowMs) const
{
    // Accented texts are compared as UTF-16. A QLatin1String over the UTF-8 bytes would read "é"
    // as two characters and never match.
    if (m_status == QStringView(u"payée") || m_status == QStringView(u"annulée"))
        return false;
    // Applies to any type and comes before the draft test, so even a draft with a due date in the
    // past counts as overdue.
    if (m_echeanceUnix)
        return secondsBefore(*m_echeanceUnix, nowMs);
    // Without a due date an invoice or a credit note is never overdue; its validity field is not
    // consulted.
    if (m_typeDoc != QLatin1String("devis"))
        return false;
    if (m_status == QLatin1String("brouillon"))
        return false;
    // A quote dated 0 with 30 days of validity ends at 2,592,000 s and is overdue from
    // 2,592,000,001 ms on.
    return secondsBefore(validityEndUnix(), nowMs);
}

bool DevisDocument::isPaidFacture() const
{
    return isFacture() && m_status == QStringView(u"payée");
}

// An invoice without a due date is never reported here, because isOverdueAt falls back on the
// validity period for quotes alone.
bool DevisDocument::isUnpaidOverdueFactureAt(qint64 nowMs) const
{
    return isFacture() && m_status != QStringView(u"payée") && m_status != QStringView(u"annulée") &&
           isOverdueAt(nowMs);
}

// The spelling matters: "envoyé" is the quote's status, while a sent invoice carries "envoyée".
bool DevisDocument::isPendingQuote() const
{
    return m_typeDoc == QLatin1String("devis") && m_status == QStringView(u"envoyé");
}

// Quotes are never locked, whatever their status. A cancelled invoice stays locked, since leaving
// "brouillon" is all that counts.
bool DevisDocument::isLocked() const
{
    return (m_typeDoc == QLatin1String("facture") || m_typeDoc == QLatin1String("avoir")) &&
           m_status != QLatin1String("brouillon");
}

bool DevisDocument::isInvoiced() const
{
    return m_typeDoc == QLatin1String("devis") && m_status == QStringView(u"facturé");
}

// The invoice's status is not looked at, so a draft or cancelled invoice still claims its quote.
// Credit notes are skipped even when they name an origin, and two invoices from one quote give a
// single entry.
QSet<QString> DevisDocument::invoicedQuoteIds(const QList<DevisDocument>& documents)
{
    QSet<QString> ids;
    for (const DevisDocument& d : documents) {
        if (d.m_typeDoc == QLatin1String("facture") && d.m_devisOrigineId)
            ids.insert(*d.m_devisOrigineId);
    }
    return ids;
}

// Needs both checks: the stored status covers a quote marked "facturé" whose invoice is not among
// the documents given, and the set covers a quote whose status was never changed or was changed
// back.
bool DevisDocument::canBecomeInvoice(const QSet<QString>& invoicedQuotes) const
{
    return m_typeDoc == QLatin1String("devis") && !isInvoiced() && !invoicedQuotes.contains(m_id);
}

QString DevisDocument::statusLabel() const
{
    return labelOfStatus(m_status);
}

QString DevisDocument::typeLabel() const
{
    return labelOfType(m_typeDoc);
}

// Matches exactly, accents and case included; a text without a row is returned unchanged, so an
// unexpected status still shows something.
QString DevisDocument::labelOfStatus(const QString& status)
{
    static const QList<std::pair<QString, QString>> labels = {
        {QStringLiteral("brouillon"), QStringLiteral("Brouillon")},
        {QStringLiteral("envoyé"), QStringLiteral("Envoyé")},
        {QStringLiteral("envoyée"), QStringLiteral("Envoyée")},
        {QStringLiteral("accepté"), QStringLiteral("Accepté")},
        {QStringLiteral("refusé"), QStringLiteral("Refusé")},
        {QStringLiteral("expiré"), QStringLiteral("Expiré")},
        {QStringLiteral("facturé"), QStringLiteral("Facturé")},
        {QStringLiteral("payée"), QStringLiteral("Payée")},
        {QStringLiteral("en_retard"), QStringLiteral("En retard")},
        {QStringLiteral("annulée"), QStringLiteral("Annulée")},
    };
    for (const auto& [value, label] : labels) {
        if (status == value)
            return label;
    }
    return status;
}

// Falls back to "Devis" for any other text, unlike labelOfStatus, which returns what it was given.
QString DevisDocument::labelOfType(const QString& typeDoc)
{
    if (typeDoc == QLatin1String("facture"))
        return QStringLiteral("Facture");
    if (typeDoc == QLatin1String("avoir"))
        return QStringLiteral("Avoir");
    return QStringLiteral("Devis");
}

// Looks at the stored status alone: an invoice past its due date but still "envoyée" keeps
// Primary, and turns to Error once its status is "en_retard".
ColorScheme::Role DevisDocument::statusColorRole() const
{
    using Role = ColorScheme::Role;
    static const QList<std::pair<QString, Role>> roles = {
        {QStringLiteral("envoyé"), Role::Primary},   {QStringLiteral("envoyée"), Role::Primary},
        {QStringLiteral("accepté"), Role::Tertiary}, {QStringLiteral("facturé"), Role::Tertiary},
        {QStringLiteral("payée"), Role::Tertiary},   {QStringLiteral("refusé"), Role::Error},
        {QStringLiteral("expiré"), Role::Error},     {QStringLiteral("en_retard"), Role::Error},
        {QStringLiteral("annulée"), Role::Error},
    };
    for (const auto& [status, role] : roles) {
        if (m_status == status)
            return role;
    }
    return Role::Outline; // "brouillon" and any other value
}

QColor DevisDocument::statusColor(const ColorScheme& scheme) const
{
    // fromRgba keeps the alpha of the scheme's colour, which the QColor constructor taking a QRgb
    // would ignore.
    return QColor::fromRgba(scheme.color(statusColorRole()));
}

DevisDocument DevisDocument::copyWith(const Changes& c) const
{
    // Copying first carries over what Changes cannot touch: id, number, type, contact, origin and
    // both timestamps, so the update time does not move here.
    DevisDocument d = *this;
    d.m_status = c.status.value_or(m_status);
    d.m_clientNom = c.clientNom.value_or(m_clientNom);
    d.m_clientEmail = c.clientEmail.value_or(m_clientEmail);
    d.m_clientAdresse = c.clientAdresse.value_or(m_clientAdresse);
    d.m_clientSiret = c.clientSiret.value_or(m_clientSiret);
    d.m_dateUnix = c.dateUnix.value_or(m_dateUnix);
    d.m_validiteJours = c.validiteJours.value_or(m_validiteJours);
    // Unlike the fields around it, this one is optional itself, and value_or would need a plain
    // number to fall back on when no due date is set.
    if (c.echeanceUnix)
        d.m_echeanceUnix = c.echeanceUnix;
    d.m_objet = c.objet.value_or(m_objet);
    // Replaces the whole list; an empty list given here removes all lines, while leaving it out
    // keeps them.
    d.m_lignes = c.lignes.value_or(m_lignes);
    d.m_tauxTvaDefaut = c.tauxTvaDefaut.value_or(m_tauxTvaDefaut);
    d.m_notes = c.notes.value_or(m_notes);
    return d;
}

QVariant DevisDocument::contactIdForQml() const
{
    return optionalVariant(m_contactId);
}

QVariant DevisDocument::devisOrigineIdForQml() const
{
    return optionalVariant(m_devisOrigineId);
}

QVariant DevisDocument::echeanceUnixForQml() const
{
    return m_echeanceUnix ? QVariant(*m_echeanceUnix) : QVariant::fromValue(nullptr);
}

QVariant DevisDocument::echeanceForQml() const
{
    const auto when = echeance();
    return when ? QVariant(*when) : QVariant::fromValue(nullptr);
}
