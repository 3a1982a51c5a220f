/*
 * Each change of source, page or size goes through invalidate(), which drops the picture and
 * requests a polish. updatePolish() then renders a new one and calls update(), after which paint()
 * copies it. Several changes before the next frame share one polish, so they cost one render.
 */
#include "pdf_page_item.h"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

PdfPageItem::PdfPageItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
    setFillColor(Qt::white);
}

void PdfPageItem::setPages(PdfPages* pages)
{
    if (m_pages == pages)
        return;
    // Otherwise the previous source's changed signal would go on clearing a picture that no longer
    // comes from it.
    if (m_pages)
        disconnect(m_pages, nullptr, this, nullptr);
    m_pages = pages;
    if (m_pages)
        connect(m_pages, &PdfPages::changed, this, &PdfPageItem::invalidate);
    invalidate();
    Q_EMIT pagesChanged();
}

void PdfPageItem::setPage(int page)
{
    if (m_page == page)
        return;
    m_page = page;
    invalidate();
    Q_EMIT pageChanged();
}

void PdfPageItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        invalidate();
}

void PdfPageItem::invalidate()
{
    const bool had = rendered();
    m_picture = QImage();
    if (had)
        Q_EMIT renderedChanged();
    polish();
}

void PdfPageItem::updatePolish()
{
    // Drawn here, on the GUI thread, so that paint() only copies pixels.
    if (!m_pages || width() <= 0 || height() <= 0)
        return;
    // Rounding up covers the last partial pixel: a width of 100.5 at scale 1.5 is 150.75, so 151
    // pixels are drawn.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    m_picture = m_pages->render(m_page, pixels);
    m_picture.setDevicePixelRatio(scale);
    update();
    if (rendered())
        Q_EMIT renderedChanged();
}

void PdfPageItem::paint(QPainter* painter)
{
    if (!m_picture.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), m_picture);
}
