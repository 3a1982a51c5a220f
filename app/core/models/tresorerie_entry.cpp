/*
 * Reads ledger entries and their totals from either JSON form, writes entries back as JSON, and
 * holds the category lists. Both public readers of a record lead to one template, which hands a
 * key table and a callback to WireRead::forEachMember. That function finds each known, non-null
 * member and passes its table index, and the callback's switch stores the value in the matching
 * field. A member that is never passed leaves its field at the default.
 */
#include "tresorerie_entry.h"

#include "core/models/wire_read.h"
#include "core/services/formats.h"

#include <limits>

namespace {

// Each value is the position of its key in kEntryKeys, so the two must change together: a swap in
// one alone would store a member in the wrong field. EntryKeyCount stays last, as it sizes the
// table.
enum EntryKey {
    Id,
    TypeFlux,
    Montant,
    Libelle,
    Categorie,
    DateUnix,
    DocumentId,
    Notes,
    CreatedAtUnix,
    UpdatedAtUnix,
    EntryKeyCount
};
// A key left out at the end would still compile, leaving an empty name in its place. The order
// follows toJson(), which suits the search that starts after the last key found.
constexpr std::string_view kEntryKeys[EntryKeyCount] = {
    "id",        "type_flux",   "montant", "libelle",         "categorie",
    "date_unix", "document_id", "notes",   "created_at_unix", "updated_at_unix"};

// Tied to kStatsKeys by position, as the entry keys are to theirs.
enum StatsKey { TotalEntrees, TotalSorties, Solde, Count, StatsKeyCount };
constexpr std::string_view kStatsKeys[StatsKeyCount] = {"total_entrees", "total_sorties", "solde",
                                                        "count"};

} // namespace

TresorerieEntry TresorerieEntry::fromJson(const Json& object)
{
    return readFrom(object);
}

TresorerieEntry TresorerieEntry::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

// Defined here rather than in the header because its only callers, fromJson and fromElement, are
// in this file.
template <class Value>
TresorerieEntry TresorerieEntry::readFrom(const Value& object)
{
    TresorerieEntry e;
    // `v` is a Json or a JsonElement depending on the caller, and overload resolution picks the
    // matching WireRead function.
    const auto read = [&e](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Id:
            e.m_id = WireRead::text(v, key);
            break;
        case TypeFlux:
            // The direction and the category repeat from entry to entry, so they are read as
            // shared words; free texts such as the label and the notes are not.
            e.m_typeFlux = WireRead::word(v, key);
            break;
        case Montant:
            e.m_montant = WireRead::number(v, key);
            break;
        case Libelle:
            e.m_libelle = WireRead::text(v, key);
            break;
        case Categorie:
            e.m_categorie = WireRead::word(v, key);
            break;
        case DateUnix:
            e.m_dateUnix = WireRead::unixSeconds(v, key);
            break;
        case DocumentId:
            // An empty string still counts as a document id: the optional then holds "", and
            // toJson() writes "" rather than null.
            e.m_documentId = WireRead::text(v, key);
            break;
        case Notes:
            e.m_notes = WireRead::text(v, key);
            break;
        case CreatedAtUnix:
            e.m_createdAtUnix = WireRead::unixSeconds(v, key);
            break;
        case UpdatedAtUnix:
            e.m_updatedAtUnix = WireRead::unixSeconds(v, key);
            break;
        }
    };
    // A refused member throws from inside this call, so a half-filled entry is never returned.
    WireRead::forEachMember(object, "(entrée de trésorerie)", kEntryKeys, EntryKeyCount, read);
    return e;
}

Json TresorerieEntry::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(m_id);
    out["type_flux"] = toStd(m_typeFlux);
    out["montant"] = m_montant;
    out["libelle"] = toStd(m_libelle);
    out["categorie"] = toStd(m_categorie);
    out["date_unix"] = m_dateUnix;
    // A default-built Json is null, so the key is present even without a document.
    out["document_id"] = m_documentId ? Json(toStd(*m_documentId)) : Json();
    out["notes"] = toStd(m_notes);
    out["created_at_unix"] = m_createdAtUnix;
    out["updated_at_unix"] = m_updatedAtUnix;
    return out;
}

QString TresorerieEntry::montantSigne() const
{
    return (isEntree() ? QStringLiteral("+") : QStringLiteral("-")) + Formats::fixed(m_montant, 2) +
           QStringLiteral(" €");
}

const QStringList& TresorerieCats::entrees()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for callers, forFlux() included.
    static const QStringList list{QStringLiteral("prestation"), QStringLiteral("vente"),
                                  QStringLiteral("remboursement"), QStringLiteral("subvention"),
                                  QStringLiteral("autre")};
    return list;
}

const QStringList& TresorerieCats::sorties()
{
    static const QStringList list{
        QStringLiteral("loyer"),     QStringLiteral("salaires"),    QStringLiteral("charges"),
        QStringLiteral("matériel"),  QStringLiteral("marketing"),   QStringLiteral("banque"),
        QStringLiteral("fournitures"), QStringLiteral("déplacement"), QStringLiteral("autre")};
    return list;
}

const QStringList& TresorerieCats::forFlux(const QString& typeFlux)
{
    return typeFlux == QLatin1String("entree") ? entrees() : sorties();
}

TresorerieStats TresorerieStats::fromJson(const Json& object)
{
    return readFrom(object);
}

TresorerieStats TresorerieStats::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

template <class Value>
TresorerieStats TresorerieStats::readFrom(const Value& object)
{
    TresorerieStats s;
    const auto read = [&s](int index, std::string_view key, const auto& v) {
        switch (index) {
        case TotalEntrees:
            s.m_totalEntrees = WireRead::number(v, key);
            break;
        case TotalSorties:
            s.m_totalSorties = WireRead::number(v, key);
            break;
        case Solde:
            s.m_solde = WireRead::number(v, key);
            break;
        case Count:
            // The widest bounds there are: a negative count passes, 12.7 reads as 12, and only a
            // number that no qint64 can hold is refused.
            s.m_count = WireRead::integer(v, key, std::numeric_limits<qint64>::min(),
                                          std::numeric_limits<qint64>::max());
            break;
        }
    };
    WireRead::forEachMember(object, "(totaux de trésorerie)", kStatsKeys, StatsKeyCount, read);
    return s;
}
