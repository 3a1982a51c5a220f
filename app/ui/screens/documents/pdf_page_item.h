#pragma once
// One page of a PdfPages on screen, drawn at the item's size (its pixels,
// the screen's scale included). The page is drawn again only when the size
// or the page changes.

#include "ui/screens/documents/pdf_pages.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

class PdfPageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PdfPages* pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    // True once the page is drawn at the item's current size.
    Q_PROPERTY(bool rendered READ rendered NOTIFY renderedChanged)
public:
    explicit PdfPageItem(QQuickItem* parent = nullptr);

    PdfPages* pages() const { return m_pages; }
    void setPages(PdfPages* pages);
    int page() const { return m_page; }
    void setPage(int page);
    bool rendered() const { return !m_picture.isNull(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void pagesChanged();
    void pageChanged();
    void renderedChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    void invalidate();

    QPointer<PdfPages> m_pages;
    int m_page = 0;
    QImage m_picture;
};
