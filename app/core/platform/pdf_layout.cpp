/*
 * Turns a tree of nodes into painter calls in two passes. Layout goes down the tree with a maximum
 * width and comes back with sizes, while containers store where their children landed. Painting
 * and the search for page breaks read those stored positions, so both need a layout first, and a
 * new layout replaces the earlier result. Painting hands a band down, moved into each child's
 * coordinates, and what lies outside it is skipped or clipped. Break positions are gathered into
 * one list, with the containers' offsets added on the way down. The node classes stay private here
 * and are created through factory functions returning the base type.
 */
#include "pdf_layout.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>

namespace PdfLayout {

namespace {

// Tolerance in points for comparing positions. Tops are sums of many fractions, so a break and the
// line it belongs to can differ by a rounding error; without the slack a line on a cut could be
// painted on both pages or on neither.
constexpr qreal kEpsilon = 0.01;

// Unicode's non-characters: the last two code points of each plane, and U+FDD0 to U+FDEF. The mask
// drops the lowest bit and the plane, so U+FFFE, U+FFFF and U+1FFFF all match the first test.
bool isNonCharacter(char32_t cp)
{
    return (cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF);
}

// The band of a child placed at `top` in its parent's band.
Band shifted(Band band, qreal top)
{
    // A band of 100 to 300 becomes -150 to 50 for a child at 250. The result may begin above the
    // child or end below it, so users clamp or compare it, and do not take it for a range inside
    // the child.
    return Band{band.top - top, band.bottom - top};
}

// Touching is not enough: a child that ends exactly where the band begins belongs to the page
// before, and one that starts at the band's end belongs to the next.
bool intersects(Band band, qreal top, qreal bottom)
{
    return bottom > band.top + kEpsilon && top < band.bottom - kEpsilon;
}

// False when the band covers the whole node, in which case the callers paint without setting a
// clip.
bool isPartial(Band band, qreal height)
{
    return band.top > kEpsilon || band.bottom < height - kEpsilon;
}

// The part of [0, height) within the band.
std::pair<qreal, qreal> clampedTo(Band band, qreal height)
{
    return {std::max<qreal>(0, band.top), std::min(height, band.bottom)};
}

// Compares with the tolerance, because the same cut reached through different columns is a
// different sum and may not be equal bit for bit.
bool hasBreakAt(const std::vector<qreal>& breaks, qreal y)
{
    return std::any_of(breaks.begin(), breaks.end(),
                       [y](qreal b) { return std::abs(b - y) < kEpsilon; });
}

// Positions among the children's breaks where every child is either not cut
// or cut between two of its lines. `extents` are the children's vertical
// spans, `breaks` their own breaks in the same coordinates.
void addCommonBreaks(const std::vector<std::pair<qreal, qreal>>& extents,
                     const std::vector<std::vector<qreal>>& breaks, qreal offset,
                     std::vector<qreal>& out)
{
    // A cut must come from the breaks of at least one child, so those are the only places tried.
    // With one child spanning 0 to 36 (breaks 12 and 24) and another 6 to 30 (break 18), nothing
    // is accepted: 12 and 24 run through a line of the second, 18 through a line of the first.
    // Were the second a single line from 12 to 24, both 12 and 24 would pass.
    std::vector<qreal> candidates;
    for (const auto& b : breaks)
        candidates.insert(candidates.end(), b.begin(), b.end());
    // Sorting puts equal candidates from several children next to each other, so comparing with
    // the last accepted position is enough to drop duplicates, and the accepted breaks come out in
    // ascending order.
    std::sort(candidates.begin(), candidates.end());
    for (qreal y : candidates) {
        bool clean = true;
        for (size_t i = 0; i < extents.size() && clean; ++i) {
            const auto [top, bottom] = extents[i];
            // A cut at or beyond a child's edge leaves that child whole, so it needs no break of
            // its own there.
            const bool outside = y <= top + kEpsilon || y >= bottom - kEpsilon;
            clean = outside || hasBreakAt(breaks[i], y);
        }
        if (clean && (out.empty() || std::abs(out.back() - (offset + y)) >= kEpsilon))
            out.push_back(offset + y);
    }
}

// Both are positive distances from the baseline, up and down, in the device's units; their sum is
// the height of one line without extra spacing.
struct LineMetrics {
    qreal ascent;
    qreal descent;
};

// The font's line box from its "hhea" table, as most typesetting uses it
// (Qt takes the taller OS/2 metrics where a font has them: Roboto's lines
// would be an eighth taller than the font asks). The font's own metrics when
// it has no such table.
LineMetrics lineMetricsOf(const QFont& font, QPaintDevice* device)
{
    // Reading a font table for each text node would be repeated work, so results are kept for the
    // life of the process. The pixel size is part of the key because the same font gives other
    // metrics on a device of another resolution.
    static QHash<QString, LineMetrics> known;
    const qreal pixels = font.pointSizeF() * device->logicalDpiY() / 72.0;
    const QString key = font.key() + QLatin1Char('@') + QString::number(pixels);
    const auto found = known.constFind(key);
    if (found != known.constEnd())
        return *found;
    LineMetrics metrics;
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray hhea = raw.isValid() ? raw.fontTable("hhea") : QByteArray();
    // The ascender and descender are big-endian 16-bit values at bytes 4 and 6, hence at least 8
    // bytes. The descender is stored as a negative number below the baseline, so its sign is
    // turned. With 1000 units per em, 900 and -200 at 10 pixels give an ascent of 9 and a descent
    // of 2.
    if (hhea.size() >= 8 && raw.unitsPerEm() > 0) {
        const auto* bytes = reinterpret_cast<const uchar*>(hhea.constData());
        const qreal scale = pixels / raw.unitsPerEm();
        metrics.ascent = qFromBigEndian<qint16>(bytes + 4) * scale;
        metrics.descent = -qFromBigEndian<qint16>(bytes + 6) * scale;
    } else {
        const QFontMetricsF fm(font, device);
        metrics = LineMetrics{fm.ascent(), fm.descent()};
    }
    // A table with zeros would give lines of no height, all on top of each other. A font sized in
    // pixels also ends here: its point size reads as -1, which makes the scaled values negative.
    if (metrics.ascent + metrics.descent <= 0) {
        const QFontMetricsF fm(font, device);
        metrics = LineMetrics{fm.ascent(), fm.descent()};
    }
    known.insert(key, metrics);
    return metrics;
}

// Holds one QTextLayout for each paragraph and a flat list of lines pointing into them. Qt does
// the wrapping and supplies the glyphs; the vertical positions are computed here from m_metrics,
// not taken from QTextLine.
class TextNode final : public Node {
public:
    TextNode(QString text, TextStyle style) : m_text(std::move(text)), m_style(std::move(style))
    {
        // Latin text without shaping: no ligature glyphs ("fi", "fl"), whose
        // text a reader of the file would get as U+FB01 and such instead of
        // the letters typed (search, copy). Scripts that need shaping keep it.
        m_style.font.setStyleStrategy(
            QFont::StyleStrategy(m_style.font.styleStrategy() | QFont::PreferNoShaping));
    }

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        // Set on each paint because a table row painted earlier leaves its border pen on the
        // painter.
        painter.setPen(m_style.color);
        for (const Line& line : m_lines) {
            // A line belongs to the band that holds its top, with the end excluded. For a cut at
            // 24, the line starting at 24 is skipped by the band ending there and painted by the
            // one starting there, so it appears once and uncut.
            if (line.top < band.top - kEpsilon || line.top >= band.bottom - kEpsilon)
                continue;
            qreal x = 0;
            if (m_style.align & Qt::AlignRight)
                x = size().width() - line.width;
            else if (m_style.align & Qt::AlignHCenter)
                x = (size().width() - line.width) / 2;
            const QTextLine textLine = m_layouts[size_t(line.layout)]->lineAt(line.index);
            // Qt puts the baseline at its own ascent below the line's top.
            const QPointF at = origin +
                               QPointF(x, line.top + m_metrics.ascent - textLine.ascent()) -
                               textLine.position();
            // Without extra spacing Qt draws the line itself. Otherwise the glyphs are moved one
            // by one, since the spacing is not part of the font given to the layout.
            if (m_style.letterSpacing == 0) {
                textLine.draw(&painter, at);
                continue;
            }
            // Counts across all runs of the line, not within each: a line may be split into runs,
            // for example by a fallback font, and the shift has to keep growing. At a spacing of 2
            // the fourth glyph moves by 6.
            int glyph = 0;
            for (QGlyphRun run : textLine.glyphRuns()) {
                QList<QPointF> positions = run.positions();
                for (QPointF& p : positions)
                    p.rx() += m_style.letterSpacing * glyph++;
                run.setPositions(positions);
                painter.drawGlyphRun(at, run);
            }
        }
    }

    // Starts at the second line because a cut above the first would not divide the text. The page
    // height is ignored: text offers its breaks even when it fits on a page, and its container
    // decides whether to ask.
    void addBreaks(qreal, qreal offset, std::vector<qreal>& out) const override
    {
        for (size_t i = 1; i < m_lines.size(); ++i)
            out.push_back(offset + m_lines[i].top);
    }

protected:
    QSizeF doLayout(QPaintDevice* device, qreal maxWidth) override
    {
        m_layouts.clear();
        m_lines.clear();
        m_metrics = lineMetricsOf(m_style.font, device);
        const qreal lineHeight = m_metrics.ascent + m_metrics.descent;
        // Keeps the width positive when a container has no room left, so the wrapping still has
        // something to work with.
        const qreal wrapWidth = std::max<qreal>(maxWidth, 1);
        QTextOption option;
        option.setUseDesignMetrics(true);
        // The line breaker knows nothing of the spacing added while painting and would break too
        // late, so spaced text is not wrapped. Line feeds still start new lines in it.
        option.setWrapMode(m_style.letterSpacing != 0 ? QTextOption::NoWrap
                                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
        // The cleaned text has line feeds as its sole line separators, so this split finds each
        // paragraph. Empty parts are kept, which makes a blank line a paragraph of its own.
        const QStringList paragraphs = printable(m_text).split(QLatin1Char('\n'));
        const auto limitReached = [this] {
            return m_style.maxLines > 0 && int(m_lines.size()) >= m_style.maxLines;
        };
        qreal y = 0;
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            QTextLayout* layout = m_layouts
                                      .emplace_back(std::make_unique<QTextLayout>(
                                          paragraphs[p], m_style.font, device))
                                      .get();
            layout->setTextOption(option);
            layout->beginLayout();
            bool stopped = false;
            for (;;) {
                // Tested before a line is created, so a text of exactly maxLines lines also stops
                // here; whether anything was left over is decided after the loop.
                if (limitReached()) {
                    stopped = true;
                    break;
                }
                QTextLine line = layout->createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(wrapWidth);
                line.setPosition(QPointF(0, 0));
                // The line height is the same for all lines, whatever fallback font a line uses.
                // With a height of 11 and a spacing of 2, the tops are 0, 13 and 26.
                m_lines.push_back(
                    Line{int(m_layouts.size() - 1), line.lineNumber(), y, lineWidth(line)});
                y += lineHeight + m_style.lineSpacing;
            }
            layout->endLayout();
            if (stopped) {
                // The limit is met right after a line of this paragraph.
                const QTextLine last = layout->lineAt(m_lines.back().index);
                // Begins at the start of the last line shown, not after it, because that line is
                // replaced as a whole. For "one", "two" and "three" on separate lines and a limit
                // of 2, the rest is "two three".
                QString rest = paragraphs[p].mid(last.textStart());
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                // Elides only when text remains, either in this paragraph or in a later one; a
                // text that ends exactly at the limit keeps its last line as it is.
                if (last.textStart() + last.textLength() < paragraphs[p].size() ||
                    p + 1 < paragraphs.size())
                    elideLastLine(device, rest, wrapWidth, option);
                break;
            }
        }
        qreal widest = 0;
        for (const Line& line : m_lines)
            widest = std::max(widest, line.width);
        // Each line added the spacing below it, so the one after the last line is taken off: three
        // lines of 11 with a spacing of 2 take 37, not 39.
        const qreal height = m_lines.empty() ? 0 : y - m_style.lineSpacing;
        return QSizeF(m_style.fillWidth ? maxWidth : std::min(widest, wrapWidth), height);
    }

private:
    // One visible line: `layout` indexes m_layouts, `index` is the line's number within that
    // layout, `top` counts from the top of the node, and `width` includes letter spacing, as
    // alignment needs it.
    struct Line {
        int layout;
        int index;
        qreal top;
        qreal width;
    };

    qreal lineWidth(const QTextLine& line) const
    {
        qreal width = line.naturalTextWidth();
        if (m_style.letterSpacing != 0) {
            qsizetype glyphs = 0;
            for (const QGlyphRun& run : line.glyphRuns())
                glyphs += run.glyphIndexes().size();
            // Spacing lies between glyphs, so five glyphs at a spacing of 2 add 8. The lower bound
            // keeps an empty line from getting a negative width.
            width += m_style.letterSpacing * qreal(std::max<qsizetype>(glyphs - 1, 0));
        }
        return width;
    }

    // The last line shown, replaced by the rest of the text on one line, cut
    // to the width with "…".
    void elideLastLine(QPaintDevice* device, const QString& rest, qreal width,
                       const QTextOption& option)
    {
        const QFontMetricsF metrics(m_style.font, device);
        // Runs of blanks are collapsed first, so joined paragraphs do not leave holes and do not
        // use up the width.
        const QString shown = metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
        QTextLayout* layout =
            m_layouts.emplace_back(std::make_unique<QTextLayout>(shown, m_style.font, device))
                .get();
        QTextOption single = option;
        single.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(single);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        // The new layout goes to the end of m_layouts and the old one stays, so the indexes held
        // by earlier lines remain valid. The line keeps its top, and the height of the text does
        // not change.
        Line& last = m_lines.back();
        last.layout = int(m_layouts.size() - 1);
        last.index = 0;
        last.width = std::min(lineWidth(line), width);
    }

    QString m_text;
    TextStyle m_style;
    LineMetrics m_metrics{0, 0};
    // Held by pointer because a QTextLayout can be neither copied nor moved when the vector grows.
    std::vector<std::unique_ptr<QTextLayout>> m_layouts;
    std::vector<Line> m_lines;
};

// Stacks children and remembers their tops in m_tops, which painting and breaks both use. The
// children's own sizes are read back from the nodes, not stored a second time.
class ColumnNode final : public Node {
public:
    ColumnNode(std::vector<ColumnChild> children, Qt::Alignment align, bool fillWidth)
        : m_children(std::move(children)), m_align(align), m_fillWidth(fillWidth)
    {
    }

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            const Node& child = *m_children[i].node;
            const qreal top = m_tops[i];
            if (!intersects(band, top, top + child.size().height()))
                continue;
            qreal x = 0;
            if (m_align & Qt::AlignRight)
                x = size().width() - child.size().width();
            else if (m_align & Qt::AlignHCenter)
                x = (size().width() - child.size().width()) / 2;
            child.paint(painter, origin + QPointF(x, top), shifted(band, top));
        }
    }

    void addBreaks(qreal pageHeight, qreal offset, std::vector<qreal>& out) const override
    {
        // A column that fits on one page offers no break, not even those of its children, and this
        // is what keeps it together.
        if (size().height() <= pageHeight)
            return;
        for (size_t i = 0; i < m_children.size(); ++i) {
            // The cut is at the child's top, below its gap, so the gap stays at the foot of the
            // upper page. With children of 20 and 30 and a gap of 5, the break is at 25.
            if (i > 0)
                out.push_back(offset + m_tops[i]);
            m_children[i].node->addBreaks(pageHeight, offset + m_tops[i], out);
        }
    }

protected:
    QSizeF doLayout(QPaintDevice* device, qreal maxWidth) override
    {
        m_tops.clear();
        qreal y = 0;
        qreal widest = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            const QSizeF s = m_children[i].node->layout(device, maxWidth);
            // The first child's gap is ignored, so a column starts flush with its top.
            y += i == 0 ? 0 : m_children[i].gapBefore;
            m_tops.push_back(y);
            y += s.height();
            widest = std::max(widest, s.width());
        }
        return QSizeF(m_fillWidth ? maxWidth : std::min(widest, maxWidth), y);
    }

private:
    std::vector<ColumnChild> m_children;
    Qt::Alignment m_align;
    bool m_fillWidth;
    std::vector<qreal> m_tops;
};

// Lays children side by side in slots. A slot may be wider than the node in it; m_lefts holds the
// final left edge of each node, alignment included.
class RowNode final : public Node {
public:
    explicit RowNode(std::vector<RowChild> children) : m_children(std::move(children)) {}

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        for (size_t i = 0; i < m_children.size(); ++i) {
            const Node& child = *m_children[i].node;
            if (!intersects(band, 0, child.size().height()))
                continue;
            // All children start at the row's top, so the band is passed on without a shift.
            child.paint(painter, origin + QPointF(m_lefts[i], 0), band);
        }
    }

    void addBreaks(qreal pageHeight, qreal offset, std::vector<qreal>& out) const override
    {
        if (size().height() <= pageHeight)
            return;
        std::vector<std::pair<qreal, qreal>> extents;
        std::vector<std::vector<qreal>> breaks(m_children.size());
        for (size_t i = 0; i < m_children.size(); ++i) {
            extents.emplace_back(0, m_children[i].node->size().height());
            m_children[i].node->addBreaks(pageHeight, 0, breaks[i]);
        }
        // One horizontal cut goes through all children at once, so a child's break counts only if
        // it spares the lines of the others. A child that offers no breaks acts as a solid block,
        // and cuts are possible only at or below its bottom edge.
        addCommonBreaks(extents, breaks, offset, out);
    }

protected:
    QSizeF doLayout(QPaintDevice* device, qreal maxWidth) override
    {
        using Sizing = RowChild::Sizing;
        const size_t n = m_children.size();
        std::vector<qreal> slotWidths(n, 0);
        // Width is shared out in the order fixed, intrinsic, flex. With 300 available, a fixed 60
        // leaves 240, an intrinsic child that takes 50 leaves 190, and flex shares of 1 and 3 get
        // 47.5 and 142.5.
        qreal free = maxWidth;
        qreal shares = 0;
        for (size_t i = 0; i < n; ++i) {
            if (m_children[i].sizing == Sizing::Fixed) {
                slotWidths[i] = m_children[i].amount;
                free -= slotWidths[i];
            } else if (m_children[i].sizing == Sizing::Flex) {
                shares += m_children[i].amount;
            }
        }
        qreal height = 0;
        for (size_t i = 0; i < n; ++i) {
            if (m_children[i].sizing != Sizing::Intrinsic)
                continue;
            // The cap is a share of the whole row, but what is still free limits it too. Intrinsic
            // children are served from left to right, so an earlier one can leave less for a later
            // one; when fixed slots use up everything, the width offered is 0.
            const qreal cap = m_children[i].amount > 0 ? m_children[i].amount * maxWidth : free;
            slotWidths[i] =
                m_children[i].node->layout(device, std::max<qreal>(std::min(cap, free), 0)).width();
            free -= slotWidths[i];
        }
        // Flex slots can be computed only now that the intrinsic widths are known. Fixed children
        // are laid out here as well, so each child is laid out exactly once.
        for (size_t i = 0; i < n; ++i) {
            if (m_children[i].sizing == Sizing::Flex)
                slotWidths[i] =
                    shares > 0 ? std::max<qreal>(free, 0) * m_children[i].amount / shares : 0;
            if (m_children[i].sizing != Sizing::Intrinsic)
                m_children[i].node->layout(device, slotWidths[i]);
        }
        m_lefts.assign(n, 0);
        qreal x = 0;
        for (size_t i = 0; i < n; ++i) {
            const qreal w = m_children[i].node->size().width();
            qreal inSlot = 0;
            if (m_children[i].align & Qt::AlignRight)
                inSlot = slotWidths[i] - w;
            else if (m_children[i].align & Qt::AlignHCenter)
                inSlot = (slotWidths[i] - w) / 2;
            m_lefts[i] = x + inSlot;
            // Advances by the slot, not by the node, so a narrow node does not pull the following
            // ones to the left.
            x += slotWidths[i];
            height = std::max(height, m_children[i].node->size().height());
        }
        return QSizeF(maxWidth, height);
    }

private:
    std::vector<RowChild> m_children;
    std::vector<qreal> m_lefts;
};

// Puts padding and an optional background around one child; the padding is the whole difference
// between the box's coordinates and the child's.
class BoxNode final : public Node {
public:
    BoxNode(NodePtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        if (m_style.background.isValid()) {
            const bool partial = isPartial(band, size().height());
            painter.save();
            // The full shape is drawn and clipped to the band, rather than drawing a shorter
            // shape. Rounded corners thus appear only at the real ends of the box, and a cut edge
            // is straight. The clip is a point wider on each side, leaving the side edges
            // untouched.
            if (partial) {
                const auto [top, bottom] = clampedTo(band, size().height());
                painter.setClipRect(
                    QRectF(origin.x() - 1, origin.y() + top, size().width() + 2, bottom - top));
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_style.background);
            const QRectF rect(origin, size());
            if (m_style.radius > 0)
                painter.drawRoundedRect(rect, m_style.radius, m_style.radius);
            else
                painter.drawRect(rect);
            // Takes the clip away before the child is painted, along with the pen and brush of the
            // background.
            painter.restore();
        }
        const QPointF inner(m_style.padding.left(), m_style.padding.top());
        m_child->paint(painter, origin + inner, shifted(band, inner.y()));
    }

    void addBreaks(qreal pageHeight, qreal offset, std::vector<qreal>& out) const override
    {
        // Only a box taller than a page can be cut, and then at its child's breaks moved down by
        // the top padding. That padding stays with the child's first part and the bottom padding
        // with its last.
        if (size().height() > pageHeight)
            m_child->addBreaks(pageHeight, offset + m_style.padding.top(), out);
    }

protected:
    QSizeF doLayout(QPaintDevice* device, qreal maxWidth) override
    {
        const QMarginsF& pad = m_style.padding;
        const qreal inner = std::max<qreal>(maxWidth - pad.left() - pad.right(), 0);
        const QSizeF s = m_child->layout(device, inner);
        const qreal width = m_style.fillWidth ? maxWidth : s.width() + pad.left() + pad.right();
        return QSizeF(width, s.height() + pad.top() + pad.bottom());
    }

private:
    NodePtr m_child;
    BoxStyle m_style;
};

class ImageNode final : public Node {
public:
    ImageNode(QImage picture, qreal height) : m_picture(std::move(picture)), m_height(height) {}

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        if (m_picture.isNull() || !intersects(band, 0, size().height()))
            return;
        const QSizeF box = size();
        // The box can be narrower than the picture's aspect asks, so the picture is fitted again.
        // A 400 by 200 picture in a box of 100 by 80 is drawn 100 by 50, with 15 points free above
        // and below.
        QSizeF shown = QSizeF(m_picture.size()).scaled(box, Qt::KeepAspectRatio);
        const QRectF target(origin + QPointF((box.width() - shown.width()) / 2,
                                             (box.height() - shown.height()) / 2),
                            shown);
        painter.save();
        if (isPartial(band, box.height())) {
            const auto [top, bottom] = clampedTo(band, box.height());
            painter.setClipRect(QRectF(origin.x(), origin.y() + top, box.width(), bottom - top));
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
        painter.restore();
    }

protected:
    QSizeF doLayout(QPaintDevice*, qreal maxWidth) override
    {
        // Also avoids dividing by a height of zero. A missing picture takes no width but keeps its
        // height, so what lies below it does not move up.
        if (m_picture.isNull() || m_picture.height() == 0)
            return QSizeF(0, m_height);
        const qreal aspect = qreal(m_picture.width()) / m_picture.height();
        return QSizeF(std::min(maxWidth, m_height * aspect), m_height);
    }

private:
    QImage m_picture;
    qreal m_height;
};

class RuleNode final : public Node {
public:
    RuleNode(qreal thickness, QColor color) : m_thickness(thickness), m_color(color) {}

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        // Drawn in full by a band that meets it, without a clip.
        if (intersects(band, 0, m_thickness))
            painter.fillRect(QRectF(origin, size()), m_color);
    }

protected:
    QSizeF doLayout(QPaintDevice*, qreal maxWidth) override
    {
        return QSizeF(maxWidth, m_thickness);
    }

private:
    qreal m_thickness;
    QColor m_color;
};

class SpacerNode final : public Node {
public:
    explicit SpacerNode(qreal height) : m_height(height) {}
    void paint(QPainter&, QPointF, Band) const override {}

protected:
    // A width of 0 keeps the spacer from widening a column that takes the width of its widest
    // child.
    QSizeF doLayout(QPaintDevice*, qreal) override { return QSizeF(0, m_height); }

private:
    qreal m_height;
};

// The header is stored as row 0, so its height, top and breaks are handled like those of other
// rows. m_hasHeader then selects its padding and background and shifts the numbering of the body
// rows.
class TableNode final : public Node {
public:
    TableNode(std::vector<qreal> shares, std::vector<TableCell> header,
              std::vector<std::vector<TableCell>> rows, TableStyle style)
        : m_shares(std::move(shares)), m_style(std::move(style))
    {
        m_hasHeader = !header.empty();
        if (m_hasHeader)
            m_rows.push_back(cellsOf(std::move(header)));
        for (auto& r : rows)
            m_rows.push_back(cellsOf(std::move(r)));
    }

    void paint(QPainter& painter, QPointF origin, Band band) const override
    {
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const qreal top = m_tops[r];
            if (intersects(band, top, top + m_heights[r]))
                paintRow(painter, r, origin + QPointF(0, top), shifted(band, top));
        }
    }

    void addBreaks(qreal pageHeight, qreal offset, std::vector<qreal>& out) const override
    {
        // There is no early return for a table that fits on a page: it may be cut between rows
        // wherever the flow needs it. Rows of 20, 30 and 30 give breaks at 20 and 50, and breaks
        // inside a row are added only when the row is taller than a page.
        for (size_t r = 0; r < m_rows.size(); ++r) {
            if (r > 0)
                out.push_back(offset + m_tops[r]);
            if (m_heights[r] > pageHeight)
                addRowBreaks(pageHeight, r, offset + m_tops[r], out);
        }
    }

    // A header without body rows has nothing to be kept with.
    bool keepsHeadWithNext() const override { return m_hasHeader && m_rows.size() > 1; }

protected:
    QSizeF doLayout(QPaintDevice* device, qreal maxWidth) override
    {
        qreal total = 0;
        for (qreal s : m_shares)
            total += s;
        m_lefts.clear();
        m_widths.clear();
        qreal x = 0;
        for (qreal s : m_shares) {
            // Shares are relative and need not add up to 1: shares of 1, 2 and 1 in a width of 100
            // give 25, 50 and 25. If they sum to zero, all columns get a width of 0.
            const qreal w = total > 0 ? maxWidth * s / total : 0;
            m_lefts.push_back(x);
            m_widths.push_back(w);
            x += w;
        }
        m_tops.clear();
        m_heights.clear();
        qreal y = 0;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const QMarginsF& pad = paddingOf(r);
            qreal inner = 0;
            // A row may have fewer cells than there are columns; cells beyond the last column are
            // not laid out, and columnsOf leaves them out of painting and breaks as well.
            for (size_t c = 0; c < m_rows[r].size() && c < m_widths.size(); ++c) {
                const qreal w = std::max<qreal>(m_widths[c] - pad.left() - pad.right(), 1);
                inner = std::max(inner, m_rows[r][c]->layout(device, w).height());
            }
            m_tops.push_back(y);
            // The tallest cell sets the height of the row, and cellTop centres the others against
            // it.
            m_heights.push_back(inner + pad.top() + pad.bottom());
            y += m_heights.back();
        }
        return QSizeF(maxWidth, y);
    }

private:
    static std::vector<NodePtr> cellsOf(std::vector<TableCell> cells)
    {
        std::vector<NodePtr> nodes;
        for (TableCell& cell : cells) {
            // The cell then takes the full column width, so its alignment works against the column
            // and not against its own widest line.
            cell.style.fillWidth = true;
            nodes.push_back(text(cell.text, cell.style));
        }
        return nodes;
    }

    const QMarginsF& paddingOf(size_t r) const
    {
        return m_hasHeader && r == 0 ? m_style.headerPadding : m_style.cellPadding;
    }

    // Where each cell's text starts in its row: centred vertically.
    qreal cellTop(size_t r, size_t c) const
    {
        const QMarginsF& pad = paddingOf(r);
        const qreal inner = m_heights[r] - pad.top() - pad.bottom();
        // With a top padding of 4 and 36 points for text, a single line of 12 starts at 4 + 12 =
        // 16.
        return pad.top() + (inner - m_rows[r][c]->size().height()) / 2;
    }

    size_t columnsOf(size_t r) const { return std::min(m_rows[r].size(), m_widths.size()); }

    void addRowBreaks(qreal pageHeight, size_t r, qreal offset, std::vector<qreal>& out) const
    {
        std::vector<std::pair<qreal, qreal>> extents;
        std::vector<std::vector<qreal>> breaks(columnsOf(r));
        for (size_t c = 0; c < columnsOf(r); ++c) {
            // Extents and breaks are both given from the top of the row, with the centring
            // included, because addCommonBreaks compares positions across cells.
            const qreal top = cellTop(r, c);
            extents.emplace_back(top, top + m_rows[r][c]->size().height());
            m_rows[r][c]->addBreaks(pageHeight, top, breaks[c]);
        }
        addCommonBreaks(extents, breaks, offset, out);
    }

    void paintRow(QPainter& painter, size_t r, QPointF origin, Band band) const
    {
        const qreal width = size().width();
        const qreal height = m_heights[r];
        const auto [top, bottom] = clampedTo(band, height);
        const bool header = m_hasHeader && r == 0;
        // Body rows count from 0 whether or not there is a header, so a pattern of alternating
        // colours starts the same in both cases.
        const int position = int(r) - (m_hasHeader ? 1 : 0);
        const QColor background = header                  ? m_style.headerBackground
                                  : m_style.rowBackground ? m_style.rowBackground(position)
                                                          : QColor();
        // The fill comes first, then the text, then the borders, so that neighbouring fills and
        // text do not cover the lines of this row.
        if (background.isValid())
            painter.fillRect(QRectF(origin.x(), origin.y() + top, width, bottom - top), background);
        for (size_t c = 0; c < columnsOf(r); ++c) {
            const qreal cellY = cellTop(r, c);
            m_rows[r][c]->paint(painter, origin + QPointF(m_lefts[c] + paddingOf(r).left(), cellY),
                                shifted(band, cellY));
        }
        // Each row (or part of a row on one page) is closed on all four sides,
        // so a table cut between pages keeps its frame on both.
        QPen pen(m_style.borderColor, m_style.borderWidth);
        // Square caps lengthen each line by half its width, which fills the small notch where two
        // borders meet at a corner.
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal y0 = origin.y() + top;
        const qreal y1 = origin.y() + bottom;
        painter.drawLine(QLineF(origin.x(), y0, origin.x() + width, y0));
        painter.drawLine(QLineF(origin.x(), y1, origin.x() + width, y1));
        // One more line than there are columns: the last one has no entry in m_lefts and stands at
        // the table's right edge.
        for (size_t c = 0; c <= m_widths.size(); ++c) {
            const qreal x = origin.x() + (c < m_lefts.size() ? m_lefts[c] : width);
            painter.drawLine(QLineF(x, y0, x, y1));
        }
    }

    std::vector<qreal> m_shares;
    TableStyle m_style;
    bool m_hasHeader = false;
    std::vector<std::vector<NodePtr>> m_rows;
    std::vector<qreal> m_lefts;
    std::vector<qreal> m_widths;
    std::vector<qreal> m_tops;
    std::vector<qreal> m_heights;
};

} // namespace

// The default offers no break, so a node that does not override it, such as an image, rule or
// spacer, is kept in one piece.
void Node::addBreaks(qreal, qreal, std::vector<qreal>&) const {}

// Like the other factories, only wraps its arguments in a node; sizes are zero or unset until the
// tree is laid out, so a node must not be painted before that.
NodePtr text(const QString& text, const TextStyle& style)
{
    return std::make_unique<TextNode>(text, style);
}

NodePtr column(std::vector<ColumnChild> children, Qt::Alignment align, bool fillWidth)
{
    return std::make_unique<ColumnNode>(std::move(children), align, fillWidth);
}

NodePtr row(std::vector<RowChild> children)
{
    return std::make_unique<RowNode>(std::move(children));
}

NodePtr box(NodePtr child, const BoxStyle& style)
{
    return std::make_unique<BoxNode>(std::move(child), style);
}

NodePtr image(const QImage& picture, qreal height)
{
    return std::make_unique<ImageNode>(picture, height);
}

NodePtr rule(qreal thickness, const QColor& color)
{
    return std::make_unique<RuleNode>(thickness, color);
}

NodePtr spacer(qreal height)
{
    return std::make_unique<SpacerNode>(height);
}

NodePtr table(std::vector<qreal> columnShares, std::vector<TableCell> header,
              std::vector<std::vector<TableCell>> rows, const TableStyle& style)
{
    return std::make_unique<TableNode>(std::move(columnShares), std::move(header), std::move(rows),
                                       style);
}

QString printable(const QString& text)
{
    QString out;
    // The result is never longer than the input, since characters are copied, replaced one for one
    // or dropped.
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Pairs are handled before the single-unit tests, which would otherwise drop both halves
        // as stray surrogates. The extra step past the low half is taken whether the character is
        // kept or not.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
            if (!isNonCharacter(cp)) {
                out += c;
                out += text[i + 1];
            }
            ++i;
            continue;
        }
        if (c.isSurrogate() || isNonCharacter(c.unicode()))
            continue;
        switch (c.unicode()) {
        // Unicode's line and paragraph separators become line feeds too, so that the text node's
        // split sees them as line ends.
        case u'\n':
        case 0x2028:
        case 0x2029:
            out += QLatin1Char('\n');
            continue;
        case u'\r':
            // A carriage return before a line feed adds nothing, as the feed that follows is
            // copied on its own turn; alone it becomes a line feed. "a\r\nb\rc" thus gives three
            // lines.
            if (i + 1 >= n || text[i + 1] != u'\n')
                out += QLatin1Char('\n');
            continue;
        case u'\t':
            out += QLatin1Char(' ');
            continue;
        default:
            break;
        }
        // Comes after the switch, because line feeds, carriage returns and tabs are control
        // characters themselves and would be lost here. Format characters, such as the zero-width
        // joiner, are of another category and stay.
        if (c.category() == QChar::Other_Control)
            continue;
        out += c;
    }
    return out;
}

} // namespace PdfLayout
