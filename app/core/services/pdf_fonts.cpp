/*
 * Gives the PDF its regular and bold QFont, built from two Roboto files in a folder that can be
 * changed. faces() asks face() for each file; face() gets the family name from familyOf(), which
 * registers the file with QFontDatabase, and turns to Helvetica when that name is empty. The
 * folder and the table of known families are function-local statics, kept for the whole run.
 */
#include "pdf_fonts.h"

#include "core/log.h"

#include <QFontDatabase>
#include <QHash>

namespace {

QString& assetFolder()
{
    static QString folder = QString::fromLatin1(PdfFonts::kDefaultFolder);
    return folder;
}

QFont helvetica()
{
    QFont font(QStringLiteral("Helvetica"));
    font.setStyleHint(QFont::Helvetica);
    font.setWeight(QFont::Normal);
    return font;
}

// The family of the font file, registered once per path; empty when the file
// is missing or is not a font.
QString familyOf(const QString& path)
{
    static QHash<QString, QString> families;
    const auto known = families.constFind(path);
    if (known != families.constEnd())
        return *known;
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    const QString family = names.isEmpty() ? QString() : names.first();
    if (family.isEmpty())
        Log::line(u"PdfFonts",
                  QStringLiteral("Police introuvable, Helvetica à la place : ") + path);
    // A path that failed is stored too, with an empty family, so it is neither tried nor logged
    // again.
    families.insert(path, family);
    return family;
}

QFont face(const QString& file, QFont::Weight weight, bool* isRoboto)
{
    const QString family = familyOf(assetFolder() + QLatin1Char('/') + file);
    *isRoboto = !family.isEmpty();
    // The fallback keeps its normal weight, for the bold face too.
    QFont font = *isRoboto ? QFont(family) : helvetica();
    if (*isRoboto)
        font.setWeight(weight);
    // Outlines are placed at their exact advances: the PDF is not a screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace

PdfFontFaces PdfFonts::faces()
{
    PdfFontFaces faces;
    faces.regular =
        face(QStringLiteral("Roboto-Regular.ttf"), QFont::Normal, &faces.regularIsRoboto);
    faces.bold = face(QStringLiteral("Roboto-Bold.ttf"), QFont::Bold, &faces.boldIsRoboto);
    return faces;
}

void PdfFonts::setAssetFolder(const QString& folder)
{
    assetFolder() = folder.isEmpty() ? QString::fromLatin1(kDefaultFolder) : folder;
}
