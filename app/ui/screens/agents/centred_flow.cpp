/*
 * Places visible children in centred rows, using Qt Quick's polish step. Changes to the spacing,
 * to the item's width or to a child's size or visibility only call polish(), so several changes
 * before a frame lead to one layout. updatePolish() then collects the children through laidOut(),
 * has rowsFor() split their widths into rows, sets the positions and reports the implicit size.
 */
#include "centred_flow.h"

#include <algorithm>
#include <limits>

CentredFlow::CentredFlow(QQuickItem* parent) : QQuickItem(parent)
{
    // The item paints nothing itself; only its children are seen.
    setFlag(ItemHasContents, false);
}

void CentredFlow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(spacing, m_spacing))
        return;
    m_spacing = spacing;
    Q_EMIT spacingChanged();
    polish();
}

void CentredFlow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        // A child that is hidden or has no size yet is skipped by laidOut(), so these signals are
        // also what brings it into the rows later.
        connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, an item moved to another parent would go on triggering layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void CentredFlow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height plays no part in how rows break or where they start, so a change of height alone
    // needs no new layout.
    if (!qFuzzyCompare(newGeometry.width(), oldGeometry.width()))
        polish();
}

QList<QQuickItem*> CentredFlow::laidOut() const
{
    // Like the positioners: a Repeater and other empty or hidden items take
    // no place.
    QList<QQuickItem*> items;
    const QList<QQuickItem*> children = childItems();
    for (QQuickItem* child : children)
        if (child->isVisible() && (child->width() > 0 || child->height() > 0))
            items << child;
    return items;
}

QList<QList<int>> CentredFlow::rowsFor(const QList<qreal>& widths, qreal available, qreal spacing)
{
    QList<QList<int>> rows;
    qreal used = 0;
    for (int i = 0; i < widths.size(); ++i) {
        // The first item opens a row without a width check, which is why an oversized one still
        // gets placed. With widths 100, 100, 100, spacing 8 and 210 available, the second fits
        // (208), the third would need 316 and opens row two.
        if (rows.isEmpty() || used + spacing + widths[i] > available) {
            rows.append(QList<int>{i});
            used = widths[i];
        } else {
            rows.last().append(i);
            used += spacing + widths[i];
        }
    }
    return rows;
}

void CentredFlow::updatePolish()
{
    // The index lists from rowsFor() refer to both `widths` and `items`, so the two must keep the
    // same order and length.
    const QList<QQuickItem*> items = laidOut();
    QList<qreal> widths;
    for (QQuickItem* item : items)
        widths << item->width();
    // Without a width of its own, everything on one row.
    const qreal available = widthValid() ? width() : std::numeric_limits<qreal>::max();
    const QList<QList<int>> rows = rowsFor(widths, available, m_spacing);
    qreal y = 0;
    qreal widest = 0;
    for (const QList<int>& row : rows) {
        qreal rowWidth = 0;
        qreal rowHeight = 0;
        for (int i : row) {
            rowWidth += widths[i];
            rowHeight = std::max(rowHeight, items[i]->height());
        }
        rowWidth += m_spacing * (row.size() - 1);
        widest = std::max(widest, rowWidth);
        // Negative when a single item is wider than the flow: it then sticks out equally on both
        // sides.
        qreal x = widthValid() ? (width() - rowWidth) / 2 : 0;
        for (int i : row) {
            // Shorter items are centred within the height of their row.
            items[i]->setPosition(QPointF(x, y + (rowHeight - items[i]->height()) / 2));
            x += widths[i] + m_spacing;
        }
        y += rowHeight + m_spacing;
    }
    // The loop adds a spacing after the last row too, which is taken off here: two rows of 20 with
    // spacing 8 leave y at 56, and the height is 48.
    setImplicitSize(widest, rows.isEmpty() ? 0 : y - m_spacing);
}
