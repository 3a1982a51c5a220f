#pragma once
// Icon { name: "home"; filled: false; color: Theme.onSurface; size: 24 }
// A Material Symbols icon from the application's resources (the build
// copies the ones listed in icons.cmake), drawn in one colour at any size
// and pixel density. An unknown name is a programming error and warns.

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

class Icon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    // Filled (the default) or outlined form of the icon.
    Q_PROPERTY(bool filled READ filled WRITE setFilled NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // Width and height in logical pixels.
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
public:
    explicit Icon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    bool filled() const { return m_filled; }
    void setFilled(bool filled);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal size() const { return m_size; }
    void setSize(qreal size);

    // ":/icons/<filled|outlined>/<name>.svg"
    static QString resourcePath(const QString& name, bool filled);
    // The icon rendered in `color` at `pixels` × `pixels` (null if unknown).
    static QImage render(const QString& name, bool filled, const QColor& color, int pixels);
    // The icon's coverage (its shape, in any colour), read once per name,
    // style and size for the whole program; and that shape in `color`.
    static QImage coverage(const QString& name, bool filled, int pixels);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    static void paintShape(QPainter& painter, const QRectF& target, const QImage& shape,
                           const QColor& color);
    void invalidate();      // the shape changed: name, style or size
    void invalidateTint();  // only the colour changed

    QString m_name;
    bool m_filled = true;
    QColor m_color = Qt::black;
    qreal m_size = 24;
    QImage m_coverage; // shared with every icon of the same shape
};
