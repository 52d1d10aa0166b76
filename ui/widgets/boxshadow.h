#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The drop shadow of a rounded box the size of the item, as a style sheet's box-shadow draws it:
// the box's shape moved down by offsetY, blurred by a Gaussian whose standard deviation is half
// of blur, in color. It is drawn as a nine-patch of one small pre-blurred image shared by every
// shadow of the same look, so a shadow needs no shader, works in the software renderer as on the
// GPU, and costs nothing more when the box is resized.
class BoxShadow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(qreal blur READ blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit BoxShadow(QQuickItem *parent = nullptr);

    qreal offsetY() const { return m_offsetY; }
    void setOffsetY(qreal offsetY);
    qreal blur() const { return m_blur; }
    void setBlur(qreal blur);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // What one shadow image shows, in device pixels: a box of boxSize with corners of radius,
    // blurred by blur, on a margin of blur all round.
    struct Look {
        int blur = 0;
        int radius = 0;
        QSize boxSize;
        QRgb color = 0;
        friend bool operator==(const Look &, const Look &) = default;
    };
    // The shadow image of a look: premultiplied, boxSize plus the margin on each side. Cached.
    static QImage image(const Look &look);

Q_SIGNALS:
    void offsetYChanged();
    void blurChanged();
    void radiusChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    qreal m_offsetY = 0;
    qreal m_blur = 0;
    qreal m_radius = 0;
    QColor m_color = Qt::black;
};

} // namespace vt
