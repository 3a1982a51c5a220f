#pragma once
// CentredFlow { width: 400; spacing: 8; Repeater { ... } }
// Lays its shown children out in rows like a Flow, each row centred in the
// width (a Flow starts every row on one side). Its implicit size is that of
// the rows: the widest row, and their heights with `spacing` between.

#include <QList>
#include <QQuickItem>
#include <QtQml/qqml.h>

class CentredFlow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
public:
    explicit CentredFlow(QQuickItem* parent = nullptr);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The rows for items of these widths in `available` (each row the
    // indexes it holds); an item wider than the width has a row of its own.
    static QList<QList<int>> rowsFor(const QList<qreal>& widths, qreal available, qreal spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem*> laidOut() const;

    qreal m_spacing = 0;
};
