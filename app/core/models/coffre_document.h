#pragma once
// The vault's records: one stored document (`CoffreDocument`) as the daemon
// returns it from "coffre.list", "coffre.add" and "coffre.update", its
// display values, the icon of a file extension, and the five fixed vault
// categories (`CoffeCats`).
//
// Reading is strict, as for the other wire records: a member of the wrong
// JSON type fails the whole record with ReplyShape::Error (the links to a
// treasury entry or a quote and the two timestamps are checked too, though
// nothing here keeps them). Absent or null members take the defaults below.

#include "core/json.h"
#include "core/json_element.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class CoffreDocument {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString nom READ nom CONSTANT)
    Q_PROPERTY(QString categorie READ categorie CONSTANT)
    Q_PROPERTY(QString extension READ extension CONSTANT)
    Q_PROPERTY(qint64 tailleOctets READ tailleOctets CONSTANT)
    Q_PROPERTY(qint64 dateUnix READ dateUnix CONSTANT)
    Q_PROPERTY(QStringList tags READ tags CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(QString chemin READ chemin CONSTANT)
    Q_PROPERTY(QString tailleStr READ tailleStr CONSTANT)
public:
    // An empty object's document: category "autre", size and date 0.
    CoffreDocument() = default;

    static CoffreDocument fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static CoffreDocument fromElement(const JsonElement& object);

    const QString& id() const { return m_id; }
    // Without the extension.
    const QString& nom() const { return m_nom; }
    // A vault category id; any other text is kept as it came.
    const QString& categorie() const { return m_categorie; }
    // Without the dot, as stored.
    const QString& extension() const { return m_extension; }
    qint64 tailleOctets() const { return m_tailleOctets; }
    qint64 dateUnix() const { return m_dateUnix; }
    const QStringList& tags() const { return m_tags; }
    const QString& notes() const { return m_notes; }
    // The stored file on the local disk (the download copies it).
    const QString& chemin() const { return m_chemin; }

    // The date in local time.
    QDateTime date() const;
    // "1023 o", "2 Ko" (whole kibibytes, halves up), "1.5 Mo" (one decimal).
    QString tailleStr() const;

    bool operator==(const CoffreDocument&) const = default;

private:
    template <class Value>
    static CoffreDocument readFrom(const Value& object);
    QString m_id;
    QString m_nom;
    QString m_categorie = QStringLiteral("autre");
    QString m_extension;
    qint64 m_tailleOctets = 0;
    qint64 m_dateUnix = 0;
    QStringList m_tags;
    QString m_notes;
    QString m_chemin;
};

// The size text of a byte count, as CoffreDocument::tailleStr gives it.
QString coffreTailleText(qint64 bytes);

// The icon name of a file extension (case does not matter): "picture_as_pdf",
// "image", "description", "table_chart", "folder_zip", else
// "insert_drive_file".
QString iconForExtension(const QString& extension);

struct CoffreCategorie {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
public:
    QString id;
    QString label;
    QString icon;
    bool operator==(const CoffreCategorie&) const = default;
};

namespace CoffeCats {
// The five categories in the order of the screen's tabs and dropdowns:
// "note_frais", "facture_fournisseur", "contrat", "justificatif", "autre".
const QList<CoffreCategorie>& all();
// The category of exactly that id, else the last one ("autre").
const CoffreCategorie& fromId(const QString& id);
// Whether `id` is one of the five.
bool isKnown(const QString& id);
} // namespace CoffeCats

Q_DECLARE_METATYPE(CoffreDocument)
Q_DECLARE_METATYPE(CoffreCategorie)
