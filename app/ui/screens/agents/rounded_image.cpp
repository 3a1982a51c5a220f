/*
 * Decodes a base64 picture on a pool thread and paints it with rounded corners. A new source, a
 * new fill mode or a larger size leads to reload(), which drops the current picture, hands a copy
 * of the bytes to decode() and lets m_watcher follow the result. The watcher's handler stores the
 * image back on the item's own thread and asks for a repaint; paint() then places it with
 * placement(). A new radius needs only the repaint.
 */
#include "rounded_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {
constexpr qreal kSharpness = 2; // pixels read per logical pixel
}

RoundedImage::RoundedImage(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Runs in the item's thread, so m_image is never touched by the pool. The cancelled or empty
    // case comes from the blank future that reload() sets when there is nothing to read.
    connect(&m_watcher, &QFutureWatcher<QImage>::finished, this, [this] {
        if (m_watcher.isCanceled() || m_watcher.future().resultCount() == 0)
            return;
        const bool wasReady = ready();
        m_image = m_watcher.result();
        if (m_image.isNull() && !m_source.isEmpty())
            qWarning("[RoundedImage] Image illisible");
        if (wasReady != ready())
            Q_EMIT readyChanged();
        update();
    });
}

RoundedImage::~RoundedImage()
{
    // A read still running ends on its own; its picture is dropped.
    m_watcher.disconnect(this);
}

void RoundedImage::setSource(const QString& source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    reload();
}

void RoundedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_radius))
        return;
    m_radius = radius;
    Q_EMIT changed();
    update();
}

void RoundedImage::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    Q_EMIT changed();
    // The mode decides how large the picture is decoded, so a repaint of the present one is not
    // enough.
    reload();
}

void RoundedImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Read again only when the picture would be too small now.
    const QSize bounds = (newGeometry.size() * kSharpness).toSize();
    // A 100x50 item is read for 200x100 pixels. Growing to 120x50 asks for 240 and reads again;
    // shrinking keeps the larger picture and paint() scales it down. An item that had no size when
    // its source was set gets its first read here.
    if (bounds.width() > m_decodedFor.width() || bounds.height() > m_decodedFor.height())
        reload();
}

void RoundedImage::reload()
{
    const bool wasReady = ready();
    // The old picture goes at once, so nothing is painted until the new one is there, and `ready`
    // turns false in between.
    m_image = QImage();
    m_decodedFor = (size() * kSharpness).toSize();
    if (wasReady)
        Q_EMIT readyChanged();
    update();
    const QByteArray bytes = dataOf(m_source);
    if (bytes.isEmpty() || m_decodedFor.isEmpty()) {
        // Replacing the future also detaches the watcher from a read still under way, so a late
        // result for an earlier source cannot appear.
        m_watcher.setFuture(QFuture<QImage>());
        return;
    }
    // A QPromise can be moved but not copied; the shared pointer lets the task be copied and keeps
    // the promise alive until the read ends.
    auto promise = std::make_shared<QPromise<QImage>>();
    m_watcher.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, bytes, bounds = m_decodedFor, mode = m_fillMode] {
            promise->addResult(decode(bytes, bounds, mode));
            promise->finish();
        });
}

QByteArray RoundedImage::dataOf(const QString& source)
{
    if (!source.startsWith(QLatin1String("data:")))
        return {};
    const qsizetype comma = source.indexOf(u',');
    if (comma < 0 || !QStringView(source).left(comma).endsWith(QLatin1String(";base64")))
        return {};
    return QByteArray::fromBase64(QStringView(source).mid(comma + 1).toLatin1());
}

QImage RoundedImage::decode(const QByteArray& bytes, QSize bounds, FillMode mode)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // A format that cannot tell its size beforehand is read in full.
    if (full.isValid() && !bounds.isEmpty()) {
        const QSize scaled = full.scaled(bounds, mode == Crop ? Qt::KeepAspectRatioByExpanding
                                                              : Qt::KeepAspectRatio);
        // Scales down only, since enlarging here would cost memory without adding detail. For
        // 200x100 bounds a 4000x3000 picture is read at 200x150 for Crop and 133x100 for Fit.
        if (scaled.width() < full.width())
            reader.setScaledSize(scaled);
    }
    return reader.read();
}

QRectF RoundedImage::placement(QSizeF picture, const QRectF& target, FillMode mode)
{
    if (picture.isEmpty() || target.isEmpty())
        return {};
    const QSizeF shown = picture.scaled(target.size(), mode == Crop ? Qt::KeepAspectRatioByExpanding
                                                                    : Qt::KeepAspectRatio);
    // Both modes share the target's centre. A 400x400 picture in a 200x100 target becomes 200x200
    // at y -50 for Crop, and 100x100 at x 50 for Fit.
    return QRectF(target.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
}

void RoundedImage::paint(QPainter* painter)
{
    if (m_image.isNull())
        return;
    const QRectF target = boundingRect();
    const QRectF shown = placement(m_image.size(), target, m_fillMode);
    if (shown.isEmpty())
        return;
    // The picture is the brush: the rounded shape's edge is antialiased,
    // where a clip path would not be.
    QBrush brush(m_image);
    // Maps image pixels to item coordinates: a point is scaled first, then moved. Without it the
    // brush would start at the item's origin in the picture's own pixel size.
    QTransform transform;
    transform.translate(shown.x(), shown.y());
    transform.scale(shown.width() / m_image.width(), shown.height() / m_image.height());
    brush.setTransform(transform);
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    const QRectF area = m_fillMode == Crop ? target : shown;
    // The radius is held to half the shorter side: 30 on a 100x40 area becomes 20.
    const qreal r = std::min({m_radius, area.width() / 2, area.height() / 2});
    painter->drawRoundedRect(area, r, r);
}
