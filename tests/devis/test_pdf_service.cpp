/*
 * Generates quotes, invoices and credit notes as PDFs and checks the finished files from outside.
 * A test builds a document and a profile, pdfOf waits for the generated bytes, and PdfFile stores
 * them in a temporary folder and runs a command-line tool per question. Texts are normalised
 * before comparison, since column widths and special blanks are not what is tested. The remaining
 * tests call the service directly for colours, file names and the amount due. The font folder is
 * shared by the whole process, so cleanup resets it.
 */
#include "core/platform/pdf_document_writer.h"
#include "core/request_error.h"
#include "core/services/formats.h"
#include "core/services/pdf_service.h"

#include "support/pdf_samples.h"
#include "support/task_wait.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

// The local PDF, read back with poppler's tools (pdftotext, pdfinfo,
// pdffonts, pdfimages, pdftoppm) as any reader of the file would: pages,
// texts, document information, fonts, images and colours. Run with
// TZ=Europe/Paris.
namespace {

// Gives the program's standard output, or an empty string with a warning when it cannot start,
// exceeds 30 seconds, crashes or returns a non-zero code. Callers do not check for this: empty
// output makes their own comparisons fail, and the warning tells why.
QString tool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Runs of blanks made one, so that texts read the same whatever the columns'
// widths, and ligatures ("ﬁ") spelled out (NFKC; poppler gives U+202F and
// U+00A0 as plain blanks anyway).
QString squeezed(const QString& text)
{
    // Line feeds are left alone, so a table row stays one line. NFKC changes more than ligatures:
    // "m²" becomes "m2" and "…" becomes three dots, so an expected text with such characters has
    // to pass through here too.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.normalized(QString::NormalizationForm_KC).replace(blanks, QStringLiteral(" "));
}

// A letter-spaced label ("F A C T U R E") is found without its blanks.
bool shows(const QString& text, const QString& expected)
{
    // A fragment with a blank in it, even a trailing one as in "TVA : ", is looked up as it
    // stands. A single word is looked up in the text without its blanks, so it also matches across
    // neighbouring words of a line.
    const QString fragment = squeezed(expected);
    if (fragment.contains(QLatin1Char(' ')))
        return text.contains(fragment);
    return QString(text).remove(QLatin1Char(' ')).contains(fragment);
}

// A PDF written to a temporary file and read back.
class PdfFile {
public:
    explicit PdfFile(const QByteArray& bytes) : m_path(m_dir.filePath(QStringLiteral("doc.pdf")))
    {
        // The file object is local, so the bytes are flushed and the file closed when the
        // constructor ends, before a tool opens it.
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // The text of one page (from 1), or of all, one table row per line.
    QString text(int page = 0) const
    {
        // The layout option keeps the cells of a table row on one line, which the row fragments
        // rely on. First and last page are given the same number to get a single page; the final
        // dash sends the text to standard output.
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                 << QString::number(page);
        return squeezed(tool(QStringLiteral("pdftotext"), args << m_path << QStringLiteral("-")));
    }

    // What a reader copies from the file, as it comes.
    QString rawText() const
    {
        // Neither layout nor normalisation here: NFKC would turn ligature characters into plain
        // letters and hide what typedLettersExtract looks for.
        return tool(QStringLiteral("pdftotext"), {m_path, QStringLiteral("-")});
    }

    QString info(const QString& key) const
    {
        // The colon is part of the match, so that "Pages" is not confused with a longer or shorter
        // key such as "Page size". An absent key gives an empty string, and pages() then gives 0.
        // ISO dates let CreationDate be parsed.
        const QString out = tool(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), m_path});
        for (const QString& line : out.split(QLatin1Char('\n')))
            if (line.startsWith(key + QLatin1Char(':')))
                return line.mid(key.size() + 1).trimmed();
        return QString();
    }

    int pages() const { return info(QStringLiteral("Pages")).toInt(); }

    // Name → embedded, for every font of the file.
    QMap<QString, bool> fonts() const
    {
        // The first two lines of the tool's output are its header. Cells are counted from the end,
        // because a font type such as "CID TrueType" contains a blank: the last five are embedded,
        // subset, unicode and the two numbers of the object ID. Shorter lines, such as the empty
        // last one, are skipped.
        QMap<QString, bool> fonts;
        const QStringList lines = tool(QStringLiteral("pdffonts"), {m_path}).split('\n');
        for (const QString& line : lines.mid(2)) {
            const QStringList cells = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (cells.size() >= 6)
                fonts.insert(cells.first(), cells[cells.size() - 5] == QLatin1String("yes"));
        }
        return fonts;
    }

    int images() const
    {
        // The two header lines are skipped, and the minimum keeps the start within the list when
        // the tool gave nothing. Masks are left out so that a logo with transparency counts once.
        const QStringList lines =
            tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), m_path})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Their type is the third cell ("image", or "smask" for a transparency mask).
        return int(
            std::count_if(lines.begin() + std::min<qsizetype>(2, lines.size()), lines.end(),
                          [](const QString& l) {
                              return l.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2) ==
                                     QLatin1String("image");
                          }));
    }

    // The first page at 72 dots per inch: one pixel per point.
    QImage picture() const
    {
        // With the single-file option the tool adds just the extension to the base name, without a
        // page number, so the path can be rebuilt here. If it fails, the image is null.
        const QString base = m_dir.filePath(QStringLiteral("page"));
        tool(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("72"),
              QStringLiteral("-singlefile"), m_path, base});
        return QImage(base + QStringLiteral(".png"));
    }

private:
    // Declared before the path, whose initialiser uses it: members are initialised in the order of
    // declaration. The folder and its files are removed with this object.
    QTemporaryDir m_dir;
    QString m_path;
};

QByteArray pdfOf(const DevisDocument& document, const ProfileData& profile,
                 const std::optional<QByteArray>& logo = std::nullopt)
{
    // Generation is a task; the wait is limited to 30 seconds.
    return TaskWait::result(PdfService::generateDevisPdf(document, profile, logo), 30000);
}

// VAT is fixed at 20 %, and the discount is a percentage: 2 at 100 with 10 gives 180. Going
// through DevisLigne and back to JSON gives the keys the document is read from.
Json line(const char* designation, double quantite, const char* unite, double prix,
          double remise = 0)
{
    return DevisLigne(QString(), QString::fromUtf8(designation), quantite, QString::fromUtf8(unite),
                      prix, 20, remise)
        .toJson();
}

qint64 paris(int year, int month, int day)
{
    // Noon local time keeps the calendar day well away from midnight, where a small offset would
    // change it.
    return QDateTime(QDate(year, month, day), QTime(12, 0)).toSecsSinceEpoch();
}

// The sample profile with another company name and other legal mentions.
ProfileData withCompanyAndMentions(const QString& company, const QString& mentions)
{
    // The constructor takes its arguments by position and many neighbours are texts, so a swapped
    // pair would still compile. Keep the order in step with ProfileData.
    const ProfileData p = PdfSamples::profile();
    return ProfileData(p.userName(), company, p.industry(), p.location(), p.description(),
                       p.preferences(), p.keyContacts(), p.siret(), p.tvaIntracom(),
                       p.tvaFranchise(), p.address(), p.phone(), p.emailPro(), p.formeJuridique(),
                       mentions, p.couleurAccent());
}

ProfileData withMentions(const QString& mentions)
{
    return withCompanyAndMentions(PdfSamples::profile().companyName(), mentions);
}

int count(const QString& text, const QString& fragment)
{
    return int(text.count(fragment));
}

// Allows 2 steps of 255 per channel for rounding between the PDF's colours and the rendered
// pixels.
bool near(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) <= 2 && std::abs(qGreen(a) - b.green()) <= 2 &&
           std::abs(qBlue(a) - b.blue()) <= 2;
}

int pixelsOf(const QImage& picture, const QColor& color)
{
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            n += near(picture.pixel(x, y), color);
    return n;
}

} // namespace

class TestPdfService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, also when a comparison has ended it early. Without it the row that
    // hides the fonts would leave the following ones, which expect Roboto, with an empty folder.
    void cleanup() { PdfFonts::setAssetFolder(QString()); }

    // The sample invoice: 80 lines over three pages, its header row once,
    // every line's amount, a footer of its own on every page, the French
    // totals, the document information, Roboto embedded and the logo.
    void invoiceOverThreePages()
    {
        const DevisDocument invoice = PdfSamples::invoice();
        const PdfFile pdf(pdfOf(invoice, PdfSamples::profile(), PdfSamples::logoPng()));

        QCOMPARE(pdf.pages(), 3);
        // The normalised text has plain blanks where moneyFr puts U+202F and U+00A0, so its
        // results are squeezed before the lookup.
        const QString all = pdf.text();
        QCOMPARE(count(all, QStringLiteral("Désignation")), 1);
        for (int page = 1; page <= 3; ++page)
            QVERIFY2(pdf.text(page).contains(
                         QStringLiteral("Document généré par QUORVAL • Page %1 / 3").arg(page)),
                     qPrintable(QString::number(page)));
        for (const DevisLigne& l : invoice.lignes())
            QVERIFY2(all.contains(squeezed(Formats::moneyFr(l.montantHt()))),
                     qPrintable(l.designation()));
        // The totals are expected on the last page: 53 550,26 plus 9 187,57 makes 62 737,83. The
        // comparison with totalTtc ties the printed figure to the document's own sum.
        const QString last = pdf.text(3);
        QVERIFY(last.contains(QStringLiteral("Total HT 53 550,26 €")));
        QVERIFY(last.contains(QStringLiteral("TVA 9 187,57 €")));
        QVERIFY(last.contains(QStringLiteral("Total TTC 62 737,83 €")));
        QCOMPARE(squeezed(Formats::moneyFr(invoice.totalTtc())), QStringLiteral("62 737,83 €"));

        QCOMPARE(pdf.info(QStringLiteral("Title")), QStringLiteral("Facture F-2026-0042"));
        QCOMPARE(pdf.info(QStringLiteral("Author")), QStringLiteral("Atelier Durand Rénovation"));
        QCOMPARE(pdf.info(QStringLiteral("Creator")), QStringLiteral("QUORVAL"));
        const QDateTime created =
            QDateTime::fromString(pdf.info(QStringLiteral("CreationDate")), Qt::ISODate);
        // The creation date can only be compared with the current time, so five minutes are
        // allowed either way.
        QVERIFY2(std::abs(created.secsTo(QDateTime::currentDateTimeUtc())) < 300,
                 qPrintable(created.toString(Qt::ISODate)));

        const QMap<QString, bool> fonts = pdf.fonts();
        // QMap sorts its keys, hence Bold before Regular. Comparing the whole list also rules out
        // any further font.
        QCOMPARE(fonts.keys(),
                 (QStringList{QStringLiteral("Roboto-Bold"), QStringLiteral("Roboto-Regular")}));
        QVERIFY(fonts.value(QStringLiteral("Roboto-Bold")) &&
                fonts.value(QStringLiteral("Roboto-Regular")));
        QCOMPARE(pdf.images(), 1);
    }

    void variants_data()
    {
        QTest::addColumn<DevisDocument>("document");
        QTest::addColumn<ProfileData>("profile");
        QTest::addColumn<QByteArray>("logo");
        QTest::addColumn<bool>("withoutFonts");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("absent");
        // 0: more than one.
        QTest::addColumn<int>("pages");

        using PdfSamples::document;
        const ProfileData profile = PdfSamples::profile();
        const QByteArray noLogo;
        // Streams the cells in the order of the columns declared above; the two have to change
        // together.
        const auto row = [&](const char* name, const DevisDocument& d, const ProfileData& p,
                             const QByteArray& logo, bool withoutFonts, const QStringList& shown,
                             const QStringList& absent, int pages) {
            QTest::newRow(name) << d << p << logo << withoutFonts << shown << absent << pages;
        };

        // Line one is 2 × 100 less 10 %, 180; line two is 2.5 × 40, 100. That gives 280 before
        // tax, 56 of VAT and 336 in all. One discount is enough to bring the column in, and the
        // other line then shows a dash.
        const DevisDocument discounted =
            document({{"type_doc", "facture"},
                      {"lignes", Json::array({line("Pose de parquet", 2, "m²", 100, 10),
                                              line("Plinthes", 2.5, "ml", 40)})}});
        row("one discounted line", discounted, profile, noLogo, false,
            {QStringLiteral("Remise"),
             QStringLiteral("Pose de parquet 2 m² 100,00 € 10.0 % 180,00 €"),
             QStringLiteral("Plinthes 2.50 ml 40,00 € — 100,00 €"),
             QStringLiteral("Total HT 280,00 €"), QStringLiteral("TVA 56,00 €"),
             QStringLiteral("Total TTC 336,00 €"), QStringLiteral("TVA : FR12812345678")},
            {}, 1);
        // 200 and 100 make 300, or 360 with VAT. Several rows below reuse this document.
        const DevisDocument plain =
            document({{"lignes", Json::array({line("Pose de parquet", 2, "m²", 100),
                                              line("Plinthes", 2.5, "ml", 40)})}});
        row("no discount", plain, profile, noLogo, false,
            {QStringLiteral("Désignation Qté Unité PU HT Total HT"),
             QStringLiteral("Pose de parquet 2 m² 100,00 € 200,00 €")},
            {QStringLiteral("Remise")}, 1);
        // Known codes are printed as words, while an unknown one such as XYZ is printed unchanged.
        const DevisDocument coded =
            document({{"lignes", Json::array({line("Main-d'œuvre", 3, "HUR", 45),
                                              line("Dalle", 2, "MTK", 30),
                                              line("Transport", 1, "XYZ", 10)})}});
        row("units in words, as the editor shows them", coded, profile, noLogo, false,
            {QStringLiteral("Main-d'œuvre 3 Heure 45,00 € 135,00 €"),
             QStringLiteral("Dalle 2 M² 30,00 € 60,00 €"),
             QStringLiteral("Transport 1 XYZ 10,00 € 10,00 €")},
            {QStringLiteral("HUR"), QStringLiteral("MTK")}, 1);
        // "TVA : " with its trailing blank is the label of the VAT number, which has to disappear
        // while the exemption notice stays. "TVA 60" would be 20 % of the 300.
        row("VAT exemption", plain, PdfSamples::profile(QString(), true), noLogo, false,
            {QStringLiteral("Total HT 300,00 €"),
             QStringLiteral("TVA non applicable, art. 293B CGI"),
             QStringLiteral("SIRET : 812 345 678 00021")},
            {QStringLiteral("Total TTC"), QStringLiteral("TVA : "), QStringLiteral("TVA 60")}, 1);
        // Without lines the table and its header row are left out, but the totals are still
        // printed as zero.
        row("no lines", document({{"type_doc", "facture"}}), profile, noLogo, false,
            {QStringLiteral("Total HT 0,00 €"), QStringLiteral("TVA 0,00 €"),
             QStringLiteral("Total TTC 0,00 €")},
            {QStringLiteral("Désignation"), QStringLiteral("Qté")}, 1);

        // The numbers are padded to four digits, so that one marker is not found inside another.
        // The words near the start, middle and end tell whether text was lost at a page break, and
        // the short line after it tells that the table goes on.
        QString longText;
        for (int i = 1; i <= 900; ++i)
            longText += QStringLiteral("mot%1 ").arg(i, 4, 10, QLatin1Char('0'));
        const DevisDocument longLine =
            document({{"lignes", Json::array({line("Avant", 1, "u", 10),
                                              line(longText.toUtf8().constData(), 3, "u", 12.5),
                                              line("Après", 1, "u", 20)})}});
        row("a designation longer than a page", longLine, profile, noLogo, false,
            {QStringLiteral("mot0001"), QStringLiteral("mot0450"), QStringLiteral("mot0900"),
             QStringLiteral("37,50 €"), QStringLiteral("Après 1 u 20,00 € 20,00 €"),
             QStringLiteral("Page 2 / ")},
            {}, 0);

        // Mixes joined emoji, right-to-left and Chinese text with a control character, half a
        // surrogate pair, a tab, line breaks and a code point that is no character. The mentions
        // take this QString as it is, while the designation goes through UTF-8. Only the ordinary
        // words and the total, 5 plus 20 %, are required in the result.
        const QString odd = QStringLiteral("Pose 🛠️ ✅ 👷🏽‍♀️ عربي 漢字 ") +
                            QChar(0x0001) + QChar(0xD800) + QStringLiteral("\tfin\r\nsuite ") +
                            QChar(0xFFFF);
        row("emoji and any typed character",
            document({{"client_nom", toStd(odd)},
                      {"notes", toStd(odd)},
                      {"lignes", Json::array({line(odd.toUtf8().constData(), 1, "u", 5)})}}),
            withMentions(odd), noLogo, false,
            {QStringLiteral("Pose"), QStringLiteral("suite"), QStringLiteral("Total TTC 6,00 €")},
            {}, 1);
        row("fonts missing from the assets", plain, profile, noLogo, true,
            {QStringLiteral("Pose de parquet 2 m² 100,00 € 200,00 €"),
             QStringLiteral("Total TTC 360,00 €")},
            {}, 1);
        // Starts like a PNG but holds no image. The document has to come out all the same, and
        // variants() checks that it contains no picture.
        row("a logo that is no picture", plain, profile, QByteArray("\x89PNG pas une image"), false,
            {QStringLiteral("Atelier Durand Rénovation"), QStringLiteral("Total TTC")}, {}, 1);

        row("invoice with a due date",
            document({{"type_doc", "facture"},
                      {"numero", "F-2026-0007"},
                      {"date_unix", paris(2026, 3, 2)},
                      {"echeance_unix", paris(2026, 4, 1)}}),
            profile, noLogo, false,
            {QStringLiteral("FACTURE"), QStringLiteral("F-2026-0007"),
             QStringLiteral("Émis le 02/03/2026"), QStringLiteral("Échéance : 01/04/2026")},
            {QStringLiteral("Validité")}, 1);
        // A date of 0 is printed as a dash. A quote states how long it is valid where an invoice
        // states when it is due; the credit note in the next row has neither.
        row("quote without a due date",
            document({{"type_doc", "devis"}, {"validite_jours", 30}, {"date_unix", 0}}), profile,
            noLogo, false, {QStringLiteral("Validité : 30 jours"), QStringLiteral("Émis le —")},
            {QStringLiteral("Échéance")}, 1);
        row("credit note without a due date", document({{"type_doc", "avoir"}}), profile, noLogo,
            false, {QStringLiteral("AVOIR")},
            {QStringLiteral("Échéance"), QStringLiteral("Validité")}, 1);
        row("client and subject",
            document({{"client_nom", "SCI Les Tilleuls"},
                      {"client_email", "gestion@sci-les-tilleuls.fr"},
                      {"client_adresse", "3 place Bellecour\n69002 Lyon"},
                      {"client_siret", "501 234 987 00017"},
                      {"objet", "Rénovation de la cage d'escalier"},
                      {"notes", "Paiement à réception.\nMerci de votre confiance."}}),
            profile, noLogo, false,
            {QStringLiteral("SCI Les Tilleuls"), QStringLiteral("gestion@sci-les-tilleuls.fr"),
             QStringLiteral("3 place Bellecour"), QStringLiteral("69002 Lyon"),
             QStringLiteral("SIRET : 501 234 987 00017"),
             QStringLiteral("Objet : Rénovation de la cage d'escalier"),
             QStringLiteral("Paiement à réception."), QStringLiteral("Merci de votre confiance."),
             QStringLiteral("Tél : 04 78 12 34 56"), QStringLiteral("SARL au capital")},
            {}, 1);

        // 150 separate lines force the notes over a page break; as with the long designation, the
        // padded markers are each expected once.
        QString notes;
        for (int i = 1; i <= 150; ++i)
            notes += QStringLiteral("note-%1\n").arg(i, 4, 10, QLatin1Char('0'));
        row("notes over pages", document({{"notes", toStd(notes)}}), profile, noLogo, false,
            {QStringLiteral("note-0001"), QStringLiteral("note-0075"), QStringLiteral("note-0150"),
             QStringLiteral("Page 2 / ")},
            {}, 0);
        // The mentions are cut with an ellipsis so that the footer does not push out the table:
        // the document stays on one page and its second line is still there.
        row("legal mentions longer than a footer", plain,
            withMentions(QStringLiteral("Mention légale très longue. ").repeated(400)), noLogo,
            false, {QStringLiteral("…"), QStringLiteral("Page 1 / 1"), QStringLiteral("Plinthes")},
            {}, 1);
    }

    // Every variant gives a PDF, with its texts once each (a block cut across
    // pages paints every line once) and nothing that does not belong.
    void variants()
    {
        QFETCH(DevisDocument, document);
        QFETCH(ProfileData, profile);
        QFETCH(QByteArray, logo);
        QFETCH(bool, withoutFonts);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, absent);
        QFETCH(int, pages);

        // Has to outlive the generation, since it is the folder the fonts are looked for in.
        // Without Roboto the text still has to come out, in other fonts that are embedded as well.
        const QTemporaryDir empty;
        if (withoutFonts)
            PdfFonts::setAssetFolder(empty.path());
        // An empty cell means no logo at all, which differs from bytes that cannot be read as a
        // picture.
        const std::optional<QByteArray> logoBytes =
            logo.isEmpty() ? std::nullopt : std::optional<QByteArray>(logo);
        const PdfFile pdf(pdfOf(document, profile, logoBytes));

        if (pages > 0)
            QCOMPARE(pdf.pages(), pages);
        else
            QVERIFY(pdf.pages() > 1);
        const QString text = pdf.text();
        for (const QString& s : shown)
            QVERIFY2(shows(text, s), qPrintable(s + QStringLiteral("\n---\n") + text));
        for (const QString& s : absent)
            QVERIFY2(!shows(text, s), qPrintable(s));
        // The count is limited to the numbered markers, because other fragments, such as an
        // amount, may rightly occur more than once.
        for (const QString& marker :
             shown.filter(QRegularExpression(QStringLiteral("^(mot|note-)"))))
            QCOMPARE(count(text, marker), 1);
        // Holds for all rows: none of them supplies a readable logo.
        QCOMPARE(pdf.images(), 0);

        const QMap<QString, bool> fonts = pdf.fonts();
        // Checked first, because an empty map would let the loop below pass without looking at a
        // font.
        QVERIFY(!fonts.isEmpty());
        for (auto it = fonts.begin(); it != fonts.end(); ++it)
            QVERIFY2(it.value(), qPrintable(it.key()));
        QCOMPARE(fonts.contains(QStringLiteral("Roboto-Regular")), !withoutFonts);
        QCOMPARE(fonts.contains(QStringLiteral("Roboto-Bold")), !withoutFonts);
    }

    void author_data()
    {
        QTest::addColumn<ProfileData>("profile");
        QTest::addColumn<QString>("author");
        // The second row empties the company name and keeps the sample's legal mentions, so the
        // name is the one difference between the two profiles.
        QTest::newRow("company") << PdfSamples::profile() << "Atelier Durand Rénovation";
        QTest::newRow("no company")
            << withCompanyAndMentions(QString(), PdfSamples::profile().mentionsLegales())
            << "QUORVAL";
    }

    // The author is the company, else the product; an empty company prints
    // no placeholder.
    // Words with "fi", "fl", "ff" are searched and copied as typed: no
    // ligature glyph stands for their letters in the file.
    void typedLettersExtract()
    {
        DevisDocument::Changes changes;
        changes.notes = QStringLiteral("Paiement à la fin des travaux, offre flexible et efficace.");
        changes.objet = QStringLiteral("Réfection du plafond");
        // Just the notes and the subject differ from the sample invoice; they hold the letter
        // pairs that fonts tend to join.
        const DevisDocument document = PdfSamples::invoice().copyWith(changes);
        const QString text = PdfFile(pdfOf(document, PdfSamples::profile())).rawText();
        QVERIFY2(text.contains(QStringLiteral("la fin des travaux, offre flexible et efficace")),
                 qPrintable(text.left(2000)));
        QVERIFY(text.contains(QStringLiteral("Réfection du plafond")));
        // U+FB00 to U+FB06 are the Latin ligature characters, from "ff" to "st".
        for (QChar c = QChar(0xFB00); c <= QChar(0xFB06); c = QChar(c.unicode() + 1))
            QVERIFY2(!text.contains(c), qPrintable(QString::number(c.unicode(), 16)));
    }

    void author()
    {
        QFETCH(ProfileData, profile);
        QFETCH(QString, author);
        const PdfFile pdf(pdfOf(PdfSamples::document({{"numero", "D-2026-0001"}}), profile));
        QCOMPARE(pdf.info(QStringLiteral("Author")), author);
        QCOMPARE(pdf.info(QStringLiteral("Title")), QStringLiteral("Devis D-2026-0001"));
        // The user's name is printed in both rows; the company's name appears exactly when the
        // profile has one.
        const QString text = pdf.text();
        QVERIFY(text.contains(QStringLiteral("Julien Durand")));
        QCOMPARE(text.contains(QStringLiteral("Atelier Durand Rénovation")),
                 !profile.companyName().isEmpty());
    }

    void accentColours_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QColor>("accent");
        const QColor green(0x2E, 0x7D, 0x32);
        const QColor standard(0x1B, 0x3F, 0x72);
        // Blanks around the value, either letter case and a missing # are accepted. Anything other
        // than six hexadecimal digits after at most one # falls back to the standard colour.
        QTest::newRow("#2E7D32") << "#2E7D32" << green;
        QTest::newRow("without #") << "2E7D32" << green;
        QTest::newRow("blanks, lower case") << "  #2e7d32 " << green;
        QTest::newRow("five digits") << "#2E7D3" << standard;
        QTest::newRow("not hexadecimal") << "#2E7D3G" << standard;
        // Six characters long, but with a sign in each pair: a parser that reads "+1" as a number
        // would take it for a colour.
        QTest::newRow("signed pairs") << "+1+2+3" << standard;
        QTest::newRow("two #") << "##2E7D32" << standard;
        QTest::newRow("empty") << "" << standard;
    }

    // The accent fills the badge and the table's header row, its light mix
    // the odd rows.
    void accentColours()
    {
        QFETCH(QString, stored);
        QFETCH(QColor, accent);
        const ProfileData profile = PdfSamples::profile(stored);
        QCOMPARE(PdfService::_accentColor(profile), accent);
        const QColor light = PdfService::_accentLight(profile);
        // 12 % of the accent over 88 % of white, channel by channel. For 2E7D32, that is 46, 125
        // and 50, it gives 230, 239 and 230.
        const auto mixed = [](int c) { return int(std::lround((c / 255.0 * 0.12 + 0.88) * 255)); };
        QCOMPARE(light.rgb(),
                 qRgb(mixed(accent.red()), mixed(accent.green()), mixed(accent.blue())));

        // Four lines give two tinted rows, the number the last check counts on.
        const DevisDocument d = PdfSamples::document({{"lignes", PdfSamples::lignes(4, false)}});
        const QImage page = PdfFile(pdfOf(d, profile)).picture();
        // A4 is 595 by 842 points, so positions in points can be used as pixel positions below.
        QCOMPARE(page.size(), QSize(595, 842));
        // The badge's right margin, at the top right of the text column.
        QVERIFY(near(page.pixel(550, 43), accent));
        // Badge, header row, two odd rows.
        QVERIFY(pixelsOf(page, accent) > 2000);
        QVERIFY(pixelsOf(page, light) > 2 * 6000);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "F-2026-0042"
                               << "F-2026-0042.pdf";
        QTest::newRow("slashes") << "F/2026/001"
                                 << "F_2026_001.pdf";
        // Backslashes become underscores, and so does the leading dot: "..\..\etc" gives
        // "_._.._etc", which no longer climbs out of a folder.
        QTest::newRow("climbing out") << "..\\..\\etc"
                                      << "_._.._etc.pdf";
        // One underscore per forbidden character, without merging neighbours: the three between
        // "1" and "x" stand for ">", ":" and the quote.
        QTest::newRow("forbidden on Windows") << "D<1>:\"x\"|y?*"
                                              << "D_1___x__y__.pdf";
        QTest::newRow("line feed") << "F\n1"
                                   << "F_1.pdf";
        // Dots and blanks are stripped from the end together, however they alternate, and leading
        // blanks go too.
        QTest::newRow("trailing dots and blanks") << " F-1. . "
                                                  << "F-1.pdf";
        QTest::newRow("empty") << ""
                               << "document.pdf";
        QTest::newRow("blanks") << "   "
                                << "document.pdf";
        // Windows reserves these names in any letter case and with any extension, as the next row
        // shows, so an underscore is put in front.
        QTest::newRow("device name") << "CON"
                                     << "_CON.pdf";
        QTest::newRow("device name with extension") << "com1.txt"
                                                    << "_com1.txt.pdf";
        QTest::newRow("accents and emoji") << "Devis été 🌞"
                                           << "Devis été 🌞.pdf";
        // The name is cut to 150 characters before the extension is added, so the result has 154.
        QTest::newRow("very long")
            << QString(300, QLatin1Char('A')) << QString(150, QLatin1Char('A')) + ".pdf";
    }

    void fileNames()
    {
        QFETCH(QString, numero);
        QFETCH(QString, name);
        QCOMPARE(PdfService::pdfFileName(numero), name);
    }

    // What the client pays is what the PDF's bold total says.
    void amountDue()
    {
        // 2 × 100 less 10 % is 180 before tax and 216 with it. A profile exempt from VAT asks for
        // the 180.
        const DevisDocument d =
            PdfSamples::document({{"lignes", Json::array({line("Pose", 2, "u", 100, 10)})}});
        QCOMPARE(PdfService::amountDue(d, PdfSamples::profile(QString(), false)), d.totalTtc());
        QCOMPARE(PdfService::amountDue(d, PdfSamples::profile(QString(), true)), d.totalHt());
    }

    // A file that is no PDF cannot take an author: a failure with a French
    // message, not a crash.
    void authorOnSomethingElse()
    {
        try {
            PdfDocumentWriter::withAuthor(QByteArray("pas un PDF"), QStringLiteral("X"));
            // QFAIL records the failure and returns without throwing, so the handler below does
            // not catch it. An exception of another type would pass through as well and fail the
            // test.
            QFAIL("no failure");
        } catch (const RequestError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Le PDF n'a pas pu être créé")));
        }
    }
};

QUORVAL_TEST_MAIN(TestPdfService)
#include "test_pdf_service.moc"
