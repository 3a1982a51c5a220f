/*
 * Reads vault documents from JSON and supplies the texts, icons and categories for showing them.
 * Both entry points instantiate the one readFrom template, so a parsed tree and a reply element go
 * through the same switch, driven by WireRead::forEachMember and the key table. The size text, the
 * icon lookup and the category list stand apart from the record and work on plain values.
 */
#include "coffre_document.h"

#include "core/models/wire_read.h"
#include "core/services/formats.h"

#include <limits>

namespace {

// Enumerators and kKeys must keep the same order, since the reader switches on the index while the
// key text comes from the table. Too few texts would still compile and leave empty entries at the
// end of the array.
enum Key {
    Id,
    Nom,
    Categorie,
    Extension,
    TailleOctets,
    DateUnix,
    Tags,
    Notes,
    Chemin,
    LienTresorerieId,
    LienDevisId,
    CreatedAtUnix,
    UpdatedAtUnix,
    KeyCount
};
constexpr std::string_view kKeys[KeyCount] = {
    "id",    "nom",    "categorie",          "extension",     "taille_octets",
    "date_unix", "tags", "notes",           "chemin",        "lien_tresorerie_id",
    "lien_devis_id", "created_at_unix", "updated_at_unix"};

} // namespace

CoffreDocument CoffreDocument::fromJson(const Json& object)
{
    return readFrom(object);
}

CoffreDocument CoffreDocument::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

template <class Value>
CoffreDocument CoffreDocument::readFrom(const Value& object)
{
    // Starts from the member initialisers, so a key that never reaches the reader keeps its
    // default, such as "autre" for the category.
    CoffreDocument d;
    const auto read = [&d](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Id:
            d.m_id = WireRead::text(v, key);
            break;
        case Nom:
            d.m_nom = WireRead::text(v, key);
            break;
        case Categorie:
            d.m_categorie = WireRead::word(v, key);
            break;
        case Extension:
            d.m_extension = WireRead::word(v, key);
            break;
        case TailleOctets:
            d.m_tailleOctets = WireRead::integer(v, key, std::numeric_limits<qint64>::min(),
                                                 std::numeric_limits<qint64>::max());
            break;
        case DateUnix:
            d.m_dateUnix = WireRead::unixSeconds(v, key);
            break;
        case Tags:
            if (!WireRead::isArray(v))
                WireRead::fail(key, "liste", v);
            for (const auto& tag : WireRead::elements(v))
                d.m_tags.append(WireRead::text(tag, key));
            break;
        case Notes:
            d.m_notes = WireRead::text(v, key);
            break;
        case Chemin:
            d.m_chemin = WireRead::text(v, key);
            break;
        case LienTresorerieId:
        case LienDevisId:
            WireRead::text(v, key);
            break;
        case CreatedAtUnix:
        case UpdatedAtUnix:
            WireRead::number(v, key);
            break;
        }
    };
    WireRead::forEachMember(object, "(document du coffre)", kKeys, KeyCount, read);
    return d;
}

QDateTime CoffreDocument::date() const
{
    return QDateTime::fromSecsSinceEpoch(m_dateUnix);
}

QString CoffreDocument::tailleStr() const
{
    return coffreTailleText(m_tailleOctets);
}

QString coffreTailleText(qint64 bytes)
{
    // The units are binary: 1572864 bytes give 1.5 and "1.5 Mo", while 1536 bytes give 1.5 and
    // round to "2 Ko". The larger unit has to be tested first, as such a size would pass the
    // second test too.
    constexpr qint64 kMio = 1024 * 1024;
    if (bytes >= kMio)
        return Formats::fixed(double(bytes) / double(kMio), 1) + QStringLiteral(" Mo");
    if (bytes >= 1024)
        return Formats::fixed(double(bytes) / 1024.0, 0) + QStringLiteral(" Ko");
    return QString::number(bytes) + QStringLiteral(" o");
}

QString iconForExtension(const QString& extension)
{
    // Compared without a dot: ".pdf" or an empty extension falls through to the generic icon.
    const QString ext = extension.toLower();
    if (ext == QLatin1String("pdf"))
        return QStringLiteral("picture_as_pdf");
    for (const char* image : {"jpg", "jpeg", "png", "gif", "webp"})
        if (ext == QLatin1String(image))
            return QStringLiteral("image");
    if (ext == QLatin1String("doc") || ext == QLatin1String("docx"))
        return QStringLiteral("description");
    for (const char* sheet : {"xls", "xlsx", "csv"})
        if (ext == QLatin1String(sheet))
            return QStringLiteral("table_chart");
    for (const char* archive : {"zip", "rar", "7z"})
        if (ext == QLatin1String(archive))
            return QStringLiteral("folder_zip");
    return QStringLiteral("insert_drive_file");
}

const QList<CoffreCategorie>& CoffeCats::all()
{
    // Built on the first call and kept until the program ends, so the references handed out by
    // fromId stay valid. "autre" must stay last, because fromId takes the last entry as its
    // fallback.
    static const QList<CoffreCategorie> list{
        {QStringLiteral("note_frais"), QStringLiteral("Notes de frais"), QStringLiteral("receipt")},
        {QStringLiteral("facture_fournisseur"), QStringLiteral("Factures fournisseurs"),
         QStringLiteral("shopping_cart")},
        {QStringLiteral("contrat"), QStringLiteral("Contrats"), QStringLiteral("handshake")},
        {QStringLiteral("justificatif"), QStringLiteral("Justificatifs"),
         QStringLiteral("verified")},
        {QStringLiteral("autre"), QStringLiteral("Autres"), QStringLiteral("folder")}};
    return list;
}

const CoffreCategorie& CoffeCats::fromId(const QString& id)
{
    for (const CoffreCategorie& c : all())
        if (c.id == id)
            return c;
    return all().last();
}

// Needed beside fromId, which returns the same entry for "autre" and for an unknown id and so
// cannot tell them apart.
bool CoffeCats::isKnown(const QString& id)
{
    for (const CoffreCategorie& c : all())
        if (c.id == id)
            return true;
    return false;
}
