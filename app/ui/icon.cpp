#include "icon.h"

#include <QCache>
#include <QFile>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QtMath>

#include <memory>

namespace {
// The shapes kept, in bytes: some hundreds of icons of the common sizes.
constexpr qsizetype kShapeCacheBytes = 4 * 1024 * 1024;
} // namespace

Icon::Icon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, &Icon::invalidate);
    connect(this, &QQuickItem::heightChanged, this, &Icon::invalidate);
}

void Icon::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    if (!name.isEmpty() && !QFile::exists(resourcePath(name, m_filled)))
        qWarning("[Icon] Icône inconnue : %s", qPrintable(resourcePath(name, m_filled)));
    invalidate();
}

void Icon::setFilled(bool filled)
{
    if (filled == m_filled)
        return;
    m_filled = filled;
    invalidate();
}

void Icon::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    invalidateTint();
}

void Icon::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    setImplicitSize(size, size);
    invalidate();
}

void Icon::invalidate()
{
    m_coverage = QImage();
    invalidateTint();
}

// A colour change (every frame of a theme fade, each hover) only paints the
// kept shape again; the SVG is not read again.
void Icon::invalidateTint()
{
    Q_EMIT changed();
    update();
}

QString Icon::resourcePath(const QString& name, bool filled)
{
    return QStringLiteral(":/icons/%1/%2.svg").arg(filled ? QLatin1String("filled") : QLatin1String("outlined"), name);
}

QImage Icon::render(const QString& name, bool filled, const QColor& color, int pixels)
{
    const QImage shape = coverage(name, filled, pixels);
    if (shape.isNull())
        return {};
    QImage image(shape.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintShape(painter, image.rect(), shape, color);
    return image;
}

QImage Icon::coverage(const QString& name, bool filled, int pixels)
{
    const QString path = resourcePath(name, filled);
    if (pixels <= 0)
        return {};
    // Each shape is read once for all icons: a list that brings new rows
    // into view would otherwise parse the same SVG for every icon it makes.
    // The lock is for a render thread that paints while another window's
    // does (the threaded render loops).
    static QMutex lock;
    static QCache<QString, QImage> shapes(kShapeCacheBytes);
    const QString key = path + QLatin1Char('@') + QString::number(pixels);
    {
        QMutexLocker locked(&lock);
        if (const QImage* shape = shapes.object(key))
            return *shape;
    }
    if (!QFile::exists(path))
        return {};
    // Drawn by Qt's SVG picture plugin, which loads Qt SVG with the first
    // icon shown rather than with the program.
    QImageReader reader(path, "svg");
    reader.setScaledSize(QSize(pixels, pixels));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    auto shape = std::make_unique<QImage>(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QImage result = *shape;
    QMutexLocker locked(&lock);
    shapes.insert(key, shape.release(), std::max<qsizetype>(1, result.sizeInBytes()));
    return result;
}

// Onto a clear target: the shape, then the colour kept where the shape is, so
// that no icon keeps a coloured copy of its shape.
void Icon::paintShape(QPainter& painter, const QRectF& target, const QImage& shape,
                      const QColor& color)
{
    painter.drawImage(target, shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(target, color);
}

void Icon::paint(QPainter* painter)
{
    const qreal side = std::min(width(), height());
    if (m_name.isEmpty() || side <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int pixels = qCeil(side * dpr);
    if (m_coverage.width() != pixels)
        m_coverage = coverage(m_name, m_filled, pixels);
    if (m_coverage.isNull())
        return;
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    // The item's own buffer starts clear.
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    paintShape(*painter, target, m_coverage, m_color);
    painter->restore();
}
