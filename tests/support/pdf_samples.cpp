/*
 * Builds the sample data from constants. invoice and quote hand their members to document, which
 * lays them over an empty document; their lines come from lignes, which cycles through a fixed
 * table of works and derives quantity, price and discount from the line's index. profile and
 * logoPng supply the issuing company.
 */
#include "pdf_samples.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace PdfSamples {

namespace {

qint64 localSeconds(int year, int month, int day)
{
    // Nine in the morning in the machine's own time zone, so the seconds read back in that zone
    // give the day asked for.
    return QDateTime(QDate(year, month, day), QTime(9, 0)).toSecsSinceEpoch();
}

struct Work {
    const char* designation;
    const char* unite;
    double prix;
    double tva;
};

// Rates 10 and 20 both occur within the first five works, so even the six-line quote mixes them.
const Work kWorks[] = {
    {"Dépose de l'ancien carrelage", "m²", 18.5, 10},
    {"Ragréage autolissant du sol", "m²", 14.2, 10},
    {"Carrelage grès cérame 60 × 60", "m²", 62, 10},
    {"Plinthes assorties, pose collée", "ml", 11.9, 10},
    {"Main-d'œuvre plomberie", "h", 48, 20},
    {"Mitigeur de douche thermostatique", "u", 189.9, 10},
    {"Peinture velours, deux couches", "m²", 24.5, 10},
    {"Déplacement et mise en sécurité", "forfait", 95, 20},
    {"Plaques de plâtre BA13 hydrofuges", "u", 12.35, 20},
    {"Radiateur à inertie 1 500 W", "u", 645, 20},
};
} // namespace

ProfileData profile(const QString& accent, bool tvaFranchise)
{
    return ProfileData(
        QStringLiteral("Julien Durand"), QStringLiteral("Atelier Durand Rénovation"),
        QStringLiteral("Rénovation intérieure"), QStringLiteral("Lyon 7e"),
        QStringLiteral("Rénovation de salles de bains et de cuisines"), QString(), QString(),
        QStringLiteral("812 345 678 00021"), QStringLiteral("FR12812345678"), tvaFranchise,
        QStringLiteral("14 rue des Artisans\n69007 Lyon"), QStringLiteral("04 78 12 34 56"),
        QStringLiteral("contact@durand-renovation.fr"), QStringLiteral("SARL"),
        QStringLiteral("SARL au capital de 10 000 € — RCS Lyon 812 345 678 — "
                       "Pénalités de retard : trois fois le taux d'intérêt légal."),
        accent);
}

QByteArray logoPng()
{
    QImage picture(360, 160, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the background must be cleared before drawing.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the picture is saved.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath house;
        house.moveTo(20, 80);
        house.lineTo(90, 20);
        house.lineTo(160, 80);
        house.lineTo(140, 80);
        house.lineTo(140, 145);
        house.lineTo(40, 145);
        house.lineTo(40, 80);
        house.closeSubpath();
        p.fillPath(house, QColor(0xE0, 0x7A, 0x1F));
        // Painted after the house, which would otherwise cover it.
        p.fillRect(QRectF(75, 100, 30, 45), Qt::white);
        p.fillRect(QRectF(185, 45, 160, 22), QColor(0x1B, 0x3F, 0x72));
        p.fillRect(QRectF(185, 85, 120, 14), QColor(0x6B, 0x72, 0x80));
        p.fillRect(QRectF(185, 112, 140, 14), QColor(0x6B, 0x72, 0x80));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

DevisDocument document(const Json& members)
{
    // Starting from the empty document's own JSON leaves the members not given at their defaults.
    // A given member replaces the whole value under its key; nested values aren't merged.
    Json json = DevisDocument().toJson();
    for (const auto& [key, value] : members.items())
        json[key] = value;
    return DevisDocument::fromJson(json);
}

Json lignes(int count, bool withDiscounts)
{
    // An explicit array, so a count of 0 gives an empty list and not null.
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const Work& w = kWorks[i % std::size(kWorks)];
        // Every fourth line, from the first, has quantity 1; the others range from 2.5 to 10.
        // Index 5 gives 2.5 + 5 × 1.25 = 8.75.
        const double quantite = (i % 4 == 0) ? 1 : 2.5 + (i % 7) * 1.25;
        // Each pass through the ten works adds 1.5 to the price, so repeats differ: index 12 is
        // the third work again, at 62 + 1.5 = 63.5, with id "lgn-13". Discounts fall on indexes 4,
        // 13, 22 and so on.
        list.push_back(DevisLigne(QStringLiteral("lgn-%1").arg(i + 1),
                                  QString::fromUtf8(w.designation), quantite,
                                  QString::fromUtf8(w.unite), w.prix + (i / 10) * 1.5, w.tva,
                                  withDiscounts && i % 9 == 4 ? 10 : 0)
                           .toJson());
    }
    return list;
}

DevisDocument invoice()
{
    // Eighty lines run through the table eight times; the due date is 30 days after the invoice
    // date.
    return document({{"id", "doc-sample-invoice"},
                     {"numero", "F-2026-0042"},
                     {"type_doc", "facture"},
                     {"status", "envoyée"},
                     {"client_nom", "SCI Les Tilleuls"},
                     {"client_email", "gestion@sci-les-tilleuls.fr"},
                     {"client_adresse", "3 place Bellecour\n69002 Lyon"},
                     {"client_siret", "501 234 987 00017"},
                     {"date_unix", localSeconds(2026, 3, 2)},
                     {"echeance_unix", localSeconds(2026, 4, 1)},
                     {"lignes", lignes(80)}});
}

DevisDocument quote()
{
    return document({{"id", "doc-sample-quote"},
                     {"numero", "D-2026-0107"},
                     {"type_doc", "devis"},
                     {"status", "envoyé"},
                     {"client_nom", "Mme Camille Bernard"},
                     {"client_email", "camille.bernard@exemple.fr"},
                     {"client_adresse", "27 avenue Jean Jaurès\n69007 Lyon"},
                     {"date_unix", localSeconds(2026, 3, 9)},
                     {"validite_jours", 30},
                     {"objet", "Réfection de la salle d'eau"},
                     {"lignes", lignes(6)},
                     {"notes", "Acompte de 30 % à la commande, solde à la fin des travaux."}});
}

} // namespace PdfSamples
