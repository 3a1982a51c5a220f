#pragma once
// RoundedImage { source: "data:image/png;base64,..."; radius: 8; fillMode: RoundedImage.Crop }
// A picture with rounded corners that every scene graph draws, the
// software one included (no shader, no mask): the corners are cut by
// painting the picture as the brush of an antialiased rounded rectangle.
// Crop fills the item and cuts what overflows; Fit shows the whole picture
// centred and rounds its own corners. Only data: addresses are read (a
// picture fetches nothing); they are decoded off the UI thread, at the
// size shown (twice, for sharp screens), and `ready` tells when one is.

#include <QFutureWatcher>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqml.h>

class RoundedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY changed)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    enum FillMode { Crop, Fit };
    Q_ENUM(FillMode)

    explicit RoundedImage(QQuickItem* parent = nullptr);
    ~RoundedImage() override;

    QString source() const { return m_source; }
    void setSource(const QString& source);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool ready() const { return !m_image.isNull(); }

    // The bytes of a base64 data: address ("" for anything else).
    static QByteArray dataOf(const QString& source);
    // A picture read at no more than what fills (Crop) or fits into (Fit)
    // `bounds` pixels; null when the bytes are no picture.
    static QImage decode(const QByteArray& bytes, QSize bounds, FillMode mode);
    // Where the whole picture goes for `mode` in `target`.
    static QRectF placement(QSizeF picture, const QRectF& target, FillMode mode);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void sourceChanged();
    void changed();
    void readyChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void reload();

    QString m_source;
    qreal m_radius = 0;
    FillMode m_fillMode = Crop;
    QImage m_image;
    QSize m_decodedFor; // the bounds m_image was read for
    QFutureWatcher<QImage> m_watcher;
};
