#pragma once
// A small page-layout kit for PDFs drawn with QPainter: text that wraps,
// columns, rows, boxes with a background, images, rules and tables.
//
// Sizes are PDF points (the writer's device is 72 dots per inch). A tree of
// nodes is built, laid out once for the width of the text column, then
// painted, whole or one horizontal band at a time: the page flow
// (PdfDocumentWriter) cuts a node across pages only where its breaks say that
// no line of text is cut, and each band paints every line exactly once.
//
// Text is drawn through QTextLayout, so a character that the font lacks comes
// from a fallback font or is left out; control characters are dropped and
// "\n" starts a new line. Nothing here throws on odd text.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;

namespace PdfLayout {

// A horizontal band of a node, in the node's own coordinates.
struct Band {
    qreal top = 0;
    qreal bottom = 0;
};

class Node {
public:
    virtual ~Node() = default;

    // Lays the node out in at most `maxWidth` points on `device` (for the
    // font metrics); returns the size it takes.
    QSizeF layout(QPaintDevice* device, qreal maxWidth)
    {
        m_size = doLayout(device, maxWidth);
        return m_size;
    }
    QSizeF size() const { return m_size; }

    // Paints the part of the node within `band`, the node's top-left corner
    // at `origin`.
    virtual void paint(QPainter& painter, QPointF origin, Band band) const = 0;
    void paint(QPainter& painter, QPointF origin) const
    {
        paint(painter, origin, Band{0, m_size.height()});
    }

    // Adds the positions (shifted by `offset`) where the node may be cut when
    // the flow's pages are `pageHeight` tall. Text may be cut between any two
    // lines; a container that fits on a page keeps together and adds none.
    virtual void addBreaks(qreal pageHeight, qreal offset, std::vector<qreal>& out) const;
    // The node's first band must stay on the page of its second (a table's
    // header row with its first line).
    virtual bool keepsHeadWithNext() const { return false; }

protected:
    virtual QSizeF doLayout(QPaintDevice* device, qreal maxWidth) = 0;

private:
    QSizeF m_size;
};

using NodePtr = std::unique_ptr<Node>;

struct TextStyle {
    QFont font;
    QColor color = Qt::black;
    // Extra points between two lines.
    qreal lineSpacing = 0;
    // Extra points between two characters; such a text stays on one line.
    qreal letterSpacing = 0;
    // Of each line within the node's width.
    Qt::Alignment align = Qt::AlignLeft;
    // Take the whole width given rather than the widest line's.
    bool fillWidth = false;
    // At most this many lines (0: no limit); the last one shown ends in "…".
    int maxLines = 0;
};

struct BoxStyle {
    QMarginsF padding;
    QColor background; // invalid: none
    qreal radius = 0;
    bool fillWidth = false;
};

struct ColumnChild {
    NodePtr node;
    qreal gapBefore = 0;
};

struct RowChild {
    enum class Sizing { Intrinsic, Fixed, Flex };
    NodePtr node;
    Sizing sizing = Sizing::Intrinsic;
    // Fixed: the width; Flex: the share of the free width; Intrinsic: the
    // largest share of the row's width it may take (0: all that is free).
    qreal amount = 0;
    // Of the node within its slot.
    Qt::Alignment align = Qt::AlignLeft;
};

struct TableCell {
    QString text;
    TextStyle style;
};

struct TableStyle {
    qreal borderWidth = 0.5;
    QColor borderColor;
    QMarginsF headerPadding;
    QMarginsF cellPadding;
    QColor headerBackground;
    // Background of the row at a position counted from 0.
    std::function<QColor(int)> rowBackground;
};

NodePtr text(const QString& text, const TextStyle& style);
// Children top to bottom, aligned across by `align` (left, right or centre).
NodePtr column(std::vector<ColumnChild> children, Qt::Alignment align = Qt::AlignLeft,
               bool fillWidth = false);
// Children left to right, top-aligned; the row takes the whole width.
NodePtr row(std::vector<RowChild> children);
NodePtr box(NodePtr child, const BoxStyle& style);
// `height` points high, as wide as the aspect asks (at most the width
// given), the picture scaled to fit inside and centred.
NodePtr image(const QImage& picture, qreal height);
// A line across the whole width.
NodePtr rule(qreal thickness, const QColor& color);
NodePtr spacer(qreal height);
// Columns by relative widths; the header row once at the top; a table may be
// cut between rows (a row taller than a page, between its lines). Every cell
// text is centred vertically in its row.
NodePtr table(std::vector<qreal> columnShares, std::vector<TableCell> header,
              std::vector<std::vector<TableCell>> rows, const TableStyle& style);

// The text as drawn: control characters other than line feeds dropped (a tab
// becomes a blank, "\r\n" a line feed), unpaired surrogates and non-characters
// dropped.
QString printable(const QString& text);

} // namespace PdfLayout
