/*
 * Flows blocks over A4 pages and returns the PDF as bytes. write() lays the blocks out, piecesOf()
 * cuts them into bands that fit a page, paginate() gives each placed band a page and a height, and
 * paintPage() draws them. The order matters: cutting reads the sizes that layout sets, and the
 * footers need the final page count. The bands point into the blocks without owning them, so the
 * body has to outlive them.
 */
#include "pdf_document_writer.h"

#include "core/log.h"
#include "core/request_error.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "qpdf_library.h"

#include <algorithm>

namespace {

// Slack in points for summed heights: rounding must not push a band that exactly fills the page
// onto the next one.
constexpr qreal kEpsilon = 0.01;

// One uncut band of a block: [from, to) in the block's coordinates.
struct Piece {
    const PdfLayout::Node* node;
    qreal from;
    qreal to;
    bool isGap;
    // Asks for the next band that is not a gap to begin on the same page.
    bool keepWithNext;
    qreal height() const { return to - from; }
};

// An index into the pieces, and the band's top measured from the top of the page's body.
struct Placed {
    size_t piece;
    qreal y;
};

using Page = std::vector<Placed>;

// The bands of every block, none taller than a page: cut where the block
// allows, and where it gives no place to cut, at the page's height.
std::vector<Piece> piecesOf(const std::vector<PdfFlowItem>& body, qreal pageHeight)
{
    std::vector<Piece> pieces;
    for (const PdfFlowItem& item : body) {
        const PdfLayout::Node* node = item.node.get();
        const qreal height = node->size().height();
        if (item.isGap) {
            pieces.push_back(Piece{node, 0, height, true, false});
            continue;
        }
        std::vector<qreal> cuts;
        node->addBreaks(pageHeight, 0, cuts);
        std::sort(cuts.begin(), cuts.end());
        // The block's end counts as the last cut, so the loop also closes the final band.
        cuts.push_back(height);
        std::vector<qreal> bounds{0};
        for (qreal cut : cuts) {
            if (cut <= bounds.back() + kEpsilon || cut > height)
                continue;
            // With a page of 700, a block 1800 high and one cut at 300, the bounds become 0, 300,
            // 1000, 1700 and 1800.
            while (cut - bounds.back() > pageHeight + kEpsilon)
                bounds.push_back(bounds.back() + pageHeight);
            bounds.push_back(cut);
        }
        // A block without height still gets one band, so that pieces.back() below is its own and
        // not the previous block's.
        if (bounds.size() == 1)
            bounds.push_back(height);
        const size_t first = pieces.size();
        for (size_t i = 0; i + 1 < bounds.size(); ++i)
            pieces.push_back(Piece{node, bounds[i], bounds[i + 1], false, false});
        // The head is tied to the second band; a block in one piece has nothing to tie.
        if (node->keepsHeadWithNext() && pieces.size() - first > 1)
            pieces[first].keepWithNext = true;
        // The wish to stay with the following block belongs to the last band, the one that touches
        // it.
        pieces.back().keepWithNext = pieces.back().keepWithNext || item.keepWithNext;
    }
    return pieces;
}

std::vector<Page> paginate(const std::vector<Piece>& pieces, qreal pageHeight)
{
    std::vector<Page> pages(1);
    qreal y = 0;
    const auto newPage = [&] {
        pages.emplace_back();
        y = 0;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (piece.isGap) {
            // A gap at the top of a page is dropped.
            if (y == 0)
                continue;
            // A gap that does not fit is used up by the page break, not carried over.
            if (y + piece.height() > pageHeight + kEpsilon)
                newPage();
            else
                y += piece.height();
            continue;
        }
        qreal needed = piece.height();
        // On a page of 700, a heading of 20 at y = 640, followed by a gap of 10 and a band of 40,
        // needs 70 and moves to the next page. The search stops at the first band that is no gap,
        // so a chain of kept bands is looked at one link at a time.
        if (piece.keepWithNext) {
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                needed += pieces[j].height();
                if (!pieces[j].isGap)
                    break;
            }
        }
        // At the top of a page the band is placed even if its group is too tall: another break
        // would only leave an empty page.
        if (y > 0 && y + needed > pageHeight + kEpsilon)
            newPage();
        pages.back().push_back(Placed{i, y});
        y += piece.height();
    }
    // A closing gap may have opened a page that nothing followed. The first page stays, so an
    // empty body gives one blank page.
    while (pages.size() > 1 && pages.back().empty())
        pages.pop_back();
    return pages;
}

// Paints a page's pieces, the consecutive bands of one block in one call.
void paintPage(QPainter& painter, const Page& page, const std::vector<Piece>& pieces,
               QPointF origin)
{
    for (size_t i = 0; i < page.size();) {
        const Piece& first = pieces[page[i].piece];
        size_t last = i;
        // Bands join only where one starts at the other's end; a dropped gap is never among them.
        while (last + 1 < page.size() && pieces[page[last + 1].piece].node == first.node &&
               std::abs(pieces[page[last + 1].piece].from - pieces[page[last].piece].to) < kEpsilon)
            ++last;
        const PdfLayout::Band band{first.from, pieces[page[last].piece].to};
        // Shifted up by the band's start: a band from 300 placed at y = 0 puts the block's own top
        // 300 above the body.
        first.node->paint(painter, origin + QPointF(0, page[i].y - first.from), band);
        i = last + 1;
    }
}

RequestError failure(const QString& detail)
{
    return RequestError::general(QStringLiteral("Le PDF n'a pas pu être créé : ") + detail);
}

} // namespace

QByteArray PdfDocumentWriter::write(std::vector<PdfFlowItem> body, const FooterBuilder& footer,
                                    const QMarginsF& margins, const Info& info)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        prepare(writer, info);

        const qreal width = kPageWidth - margins.left() - margins.right();
        const qreal height = kPageHeight - margins.top() - margins.bottom();
        for (PdfFlowItem& item : body)
            item.node->layout(&writer, width);
        // Measured on a trial footer, because the page count is known only after pagination, which
        // needs this height.
        const qreal footerHeight = footer ? footer(1, 1)->layout(&writer, width).height() : 0;
        // A footer never takes more than half the page.
        const qreal bodyHeight =
            std::max(height - footerHeight - (footer ? kFooterGap : 0), height / 2);

        const std::vector<Piece> pieces = piecesOf(body, bodyHeight);
        const std::vector<Page> pages = paginate(pieces, bodyHeight);

        QPainter painter;
        if (!painter.begin(&writer))
            throw failure(QStringLiteral("le moteur PDF refuse de dessiner"));
        const QPointF origin(margins.left(), margins.top());
        const int count = int(pages.size());
        for (int n = 0; n < count; ++n) {
            // The writer starts on its first page, so a new one is asked for only from the second
            // on.
            if (n > 0 && !writer.newPage())
                throw failure(QStringLiteral("nouvelle page refusée"));
            paintPage(painter, pages[size_t(n)], pieces, origin);
            if (!footer)
                continue;
            PdfLayout::NodePtr pageFooter = footer(n + 1, count);
            // A footer may come out taller than the trial one. If 30 points were set aside and it
            // measures 40, it shows 30 and the clip below cuts the rest.
            const qreal shown = std::min(pageFooter->layout(&writer, width).height(),
                                         height - bodyHeight - kFooterGap);
            const QPointF at = origin + QPointF(0, height - shown);
            painter.save();
            painter.setClipRect(QRectF(at, QSizeF(width, shown)));
            pageFooter->paint(painter, at);
            painter.restore();
        }
        // Ending the painter completes the document in the buffer, which is read only after this.
        painter.end();
    }
    return withAuthor(buffer.data(), info.author);
}

void PdfDocumentWriter::prepare(QPdfWriter& writer, const Info& info)
{
    // One device unit per point: the layout works in points throughout.
    writer.setResolution(72);
    // No margins here: write() applies them through the origin, counted from the paper's edge.
    writer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    writer.setTitle(info.title);
    writer.setCreator(info.creator);
}

QByteArray PdfDocumentWriter::withAuthor(const QByteArray& pdf, const QString& author)
{
    try {
        return QpdfLibrary::withAuthor(pdf, author);
    } catch (const std::exception& e) {
        // The technical reason goes to the log; the caller gets a general message.
        Log::line(u"PdfDocumentWriter", QStringLiteral("qpdf : ") + QString::fromUtf8(e.what()));
        throw failure(QStringLiteral("information du document illisible"));
    }
}
