#pragma once
// Multi-page A4 PDF documents made of PdfLayout nodes: one flowing column
// that continues on as many pages as it needs, a footer at the bottom of
// every page that knows its page number and the page count, and the
// document information (title, author, creator; the creation date is the
// time of writing).
//
// A node that fits on a page is never cut; a taller one, and text and
// tables, are cut where their breaks allow (see PdfLayout::Node). A gap that
// would start a page is dropped.
//
// Qt's PDF writer has no author entry: it is set afterwards in the file's
// information dictionary with qpdf.

#include "core/platform/pdf_layout.h"

#include <QByteArray>
#include <QMarginsF>
#include <QString>

#include <functional>
#include <vector>

class QPdfWriter;

struct PdfFlowItem {
    PdfLayout::NodePtr node;
    // A vertical gap between two blocks: dropped at the top of a page.
    bool isGap = false;
    // Goes to the next page with the first band of the block after it.
    bool keepWithNext = false;
};

class PdfDocumentWriter {
public:
    // A4 portrait in points (Qt writes the page box rounded to whole points,
    // 595 × 842).
    static constexpr qreal kPageWidth = 595.2756;
    static constexpr qreal kPageHeight = 841.8898;
    // Between the last block of a page and its footer.
    static constexpr qreal kFooterGap = 8;

    struct Info {
        QString title;
        QString author;
        QString creator;
    };
    // The footer of page `page` (from 1) of `pageCount`.
    using FooterBuilder = std::function<PdfLayout::NodePtr(int page, int pageCount)>;

    // The finished file. Throws RequestError (general) when the PDF cannot be
    // written.
    static QByteArray write(std::vector<PdfFlowItem> body, const FooterBuilder& footer,
                            const QMarginsF& margins, const Info& info);

    // A4 portrait without margins at 72 dots per inch (one unit per point),
    // with the title and creator of `info`.
    static void prepare(QPdfWriter& writer, const Info& info);

    // `pdf` with the author entry of its information dictionary set. Throws
    // RequestError (general) when `pdf` is not a PDF qpdf can read.
    static QByteArray withAuthor(const QByteArray& pdf, const QString& author);

    PdfDocumentWriter() = delete;
};
