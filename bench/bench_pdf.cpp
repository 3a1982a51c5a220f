// The local PDF of a three-page invoice of 80 lines with a logo:
//  - the whole of generateDevisPdf (fonts, layout, pages, the author set by
//    qpdf; target <= 60 ms);
//  - the floor: the same pages drawn with bare QPainter calls into a
//    QPdfWriter (the same texts, fonts, fills, rules and logo at fixed
//    places, no layout);
//  - for information, qpdf's rewrite of the file for the author alone.
// Medians of several runs after a warm-up. Not a test: run with `make bench`.

#include "bench_report.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/pdf_document_writer.h"
#include "core/services/formats.h"
#include "core/services/pdf_fonts.h"
#include "core/services/pdf_service.h"
#include "support/pdf_samples.h"

#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Shared by the three measurements below, so the whole, its floor and the qpdf step are medians
// over the same number of runs.
constexpr int kRuns = 21;

double medianMs(const std::function<void()>& run)
{
    // The leading :: is needed: inside this namespace the plain name finds the one-argument
    // wrapper above and hides the global function that takes the run count.
    return ::medianMs(run, kRuns);
}

QFont sized(QFont font, qreal points)
{
    // The font comes in by value, so changing its size here leaves the caller's face as it was for
    // the next size derived from it.
    font.setPointSizeF(points);
    return font;
}

// The invoice's three pages as fixed drawing calls: what any PDF of these
// pages must at least cost.
QByteArray barePages(const DevisDocument& invoice, const ProfileData& profile, const QImage& logo)
{
    const PdfFontFaces fonts = PdfFonts::faces();
    const QFont regular9 = sized(fonts.regular, 9);
    const QFont bold9 = sized(fonts.bold, 9);
    const QFont bold8 = sized(fonts.bold, 8);
    const QFont grey8 = sized(fonts.regular, 8);
    const QColor accent = PdfService::_accentColor(profile);
    const QColor light = PdfService::_accentLight(profile);
    const qreal left = 40;
    const qreal width = 515.28;
    const qreal shares[] = {4, 1, 1, 1.6, 1.6, 1.6};
    // Left edges of the six columns plus the right border. The shares add up to 10.8, so one share
    // is 515.28 / 10.8 = 47.71: the second column starts at 40 + 4 x 47.71 = 230.84 and the
    // seventh entry lands on 555.28, which is left + width.
    qreal columnX[7] = {left};
    for (int c = 0; c < 6; ++c)
        columnX[c + 1] = columnX[c] + width * shares[c] / 10.8;
    // Rows per page as the layout places them.
    const int rowsOnPage[] = {14, 35, 31};

    // Declared outside the inner block so that it outlives the writer, which holds a pointer to
    // it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        PdfDocumentWriter::prepare(writer, {QStringLiteral("Facture ") + invoice.numero(),
                                            profile.companyName(), QStringLiteral("QUORVAL")});
        // Declared after the writer, so it is destroyed first: that ends the painting and
        // completes the PDF before the buffer is read at the end of the function.
        QPainter p(&writer);
        // Index into the invoice's lines, not reset between pages: they show 0 to 13, 14 to 48 and
        // 49 to 79. The rows per page add up to 80 and nothing checks the index, so the sample
        // invoice must hold at least that many lines.
        int line = 0;
        for (int page = 0; page < 3; ++page) {
            // A QPdfWriter starts with its first page already open; calling newPage there too
            // would leave a blank page in front.
            if (page > 0)
                writer.newPage();
            qreal y = 40;
            if (page == 0) {
                // The target rectangle scales the logo to 108 x 48 whatever its size in pixels.
                p.drawImage(QRectF(left, y, 108, 48), logo);
                p.setPen(PdfService::_dark);
                p.setFont(sized(fonts.bold, 16));
                p.drawText(QPointF(left, y + 70), profile.companyName());
                p.setFont(grey8);
                p.setPen(PdfService::_grey);
                for (const QString& s :
                     {profile.formeJuridique(), profile.userName(), profile.address(),
                      profile.phone(), profile.emailPro(), profile.siret(), profile.tvaIntracom()})
                    p.drawText(QPointF(left, y += 12), s);
                p.setBrush(accent);
                p.setPen(Qt::NoPen);
                p.drawRoundedRect(QRectF(470, 40, 85, 26), 6, 6);
                p.setPen(Qt::white);
                p.setFont(sized(fonts.bold, 12));
                p.drawText(QPointF(484, 58), QStringLiteral("FACTURE"));
                p.setPen(PdfService::_dark);
                p.setFont(sized(fonts.bold, 17));
                p.drawText(QPointF(440, 86), invoice.numero());
                p.setFont(sized(fonts.regular, 9));
                p.drawText(QPointF(470, 100), QStringLiteral("Émis le 02/03/2026"));
                p.drawText(QPointF(455, 112), QStringLiteral("Échéance : 01/04/2026"));
                p.fillRect(QRectF(left, 230, width, 1), PdfService::_midGrey);
                p.setBrush(PdfService::_lightGrey);
                p.setPen(Qt::NoPen);
                p.drawRoundedRect(QRectF(left, 247, width, 90), 6, 6);
                // Text is drawn with the pen, so the NoPen used for the borderless box has to be
                // replaced before the client's details.
                p.setPen(PdfService::_dark);
                p.drawText(QPointF(54, 270), invoice.clientNom());
                p.drawText(QPointF(54, 284), invoice.clientEmail());
                p.drawText(QPointF(54, 298), invoice.clientAdresse());
                // The table's place is fixed, whatever was drawn above it: its header takes 22, so
                // the first row starts at 382.
                y = 360;
                p.fillRect(QRectF(left, y, width, 22), accent);
                p.setPen(Qt::white);
                p.setFont(bold8);
                const char* titles[] = {"Désignation", "Qté",    "Unité",
                                        "PU HT",       "Remise", "Total HT"};
                for (int c = 0; c < 6; ++c)
                    p.drawText(QPointF(columnX[c] + 6, y + 14), QString::fromUtf8(titles[c]));
                y += 22;
            }
            for (int r = 0; r < rowsOnPage[page]; ++r, ++line) {
                const DevisLigne& l = invoice.lignes()[line];
                p.fillRect(QRectF(left, y, width, 20.5), line % 2 ? light : Qt::white);
                // Set again for every row, because the texts of the row before left the dark pen
                // in place.
                p.setPen(QPen(PdfService::_midGrey, 0.5));
                p.drawLine(QLineF(left, y, left + width, y));
                for (qreal x : columnX)
                    p.drawLine(QLineF(x, y, x, y + 20.5));
                p.setPen(PdfService::_dark);
                p.setFont(regular9);
                p.drawText(QPointF(columnX[0] + 6, y + 14), l.designation());
                p.drawText(QPointF(columnX[1] + 6, y + 14), Formats::quantity(l.quantite()));
                p.drawText(QPointF(columnX[2] + 6, y + 14), l.unite());
                p.drawText(QPointF(columnX[3] + 6, y + 14), Formats::moneyFr(l.prixUnitaireHt()));
                p.drawText(QPointF(columnX[4] + 6, y + 14), QStringLiteral("—"));
                p.setFont(bold9);
                p.drawText(QPointF(columnX[5] + 6, y + 14), Formats::moneyFr(l.montantHt()));
                y += 20.5;
            }
            // Here y is just below the last row, 40 + 31 x 20.5 = 675.5, so the totals run from
            // 705.5 to 740.5, above the footer rule at 760.
            if (page == 2) {
                p.setFont(sized(fonts.regular, 10));
                p.setPen(PdfService::_grey);
                p.drawText(QPointF(380, y + 30), QStringLiteral("Total HT"));
                p.drawText(QPointF(470, y + 30), Formats::moneyFr(invoice.totalHt()));
                p.drawText(QPointF(380, y + 45), QStringLiteral("TVA"));
                p.drawText(QPointF(470, y + 45), Formats::moneyFr(invoice.totalTva()));
                p.setFont(sized(fonts.bold, 11));
                p.setPen(PdfService::_dark);
                p.drawText(QPointF(380, y + 65), QStringLiteral("Total TTC"));
                p.drawText(QPointF(470, y + 65), Formats::moneyFr(invoice.totalTtc()));
            }
            p.fillRect(QRectF(left, 760, width, 0.5), PdfService::_midGrey);
            p.setFont(sized(fonts.regular, 7));
            p.setPen(PdfService::_grey);
            p.drawText(QPointF(left, 772), profile.mentionsLegales());
            p.setFont(grey8);
            p.drawText(QPointF(400, 786),
                       QStringLiteral("Document généré par QUORVAL  •  Page %1 / 3").arg(page + 1));
        }
    }
    return buffer.data();
}

} // namespace

int main(int argc, char** argv)
{
    MallocTuning::forThisProcess(); // as the application runs
    // Fonts and text drawing need a QGuiApplication, so it exists before any PDF is made.
    QGuiApplication app(argc, argv);
    const DevisDocument invoice = PdfSamples::invoice();
    const ProfileData profile = PdfSamples::profile();
    const QByteArray logoBytes = PdfSamples::logoPng();
    // Decoded once, outside the timing: the floor draws a ready image, while generateDevisPdf
    // receives the encoded bytes.
    const QImage logo = QImage::fromData(logoBytes);

    QByteArray pdf;
    // waitFor runs the event loop until the coroutine finishes, so a run counts its full elapsed
    // time, waits included. The last run's bytes stay in pdf for the size and the final check.
    const double wholeMs = medianMs(
        [&] { pdf = QCoro::waitFor(PdfService::generateDevisPdf(invoice, profile, logoBytes)); });
    QByteArray floorPdf;
    const double floorMs = medianMs([&] { floorPdf = barePages(invoice, profile, logo); });
    // Must follow the floor's measurement, whose last output it rewrites. The figure therefore
    // comes from the bare pages, not from the PDF that generateDevisPdf made.
    const double authorMs =
        medianMs([&] { (void)PdfDocumentWriter::withAuthor(floorPdf, profile.companyName()); });

    std::printf("bench_pdf: local PDF of an invoice of %lld lines with a logo (%lld bytes; bare "
                "pages %lld bytes)\n",
                qlonglong(invoice.lignes().size()), qlonglong(pdf.size()),
                qlonglong(floorPdf.size()));
    // With no ratioTarget the ratio is only shown: 45 ms over a floor of 15 ms prints 3.00, and
    // the verdict depends on the 60 ms alone.
    Bench::print({.what = "generateDevisPdf",
                  .value = wholeMs,
                  .unit = "ms",
                  .floorWhat = "bare QPainter calls of the 3 pages",
                  .floor = floorMs,
                  .valueTarget = 60});
    std::printf("  of which the author set by qpdf: %.2f ms\n", authorMs);
    // A missed target does not change the exit code; only output without a PDF header does.
    return pdf.startsWith("%PDF") ? 0 : 1;
}
