/*
 * Paints the glow by rendering the gradient once into a small square image and letting the scene
 * graph stretch that texture over the item, which turns the circle into an ellipse. A setter that
 * sees a new value goes through changeLook(), whose flag makes the next updatePaintNode() render
 * again; a mere resize only moves the node's rectangle.
 */
#include "radialglow.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>

namespace vt {

namespace {
// Enough for a gradient that is smooth at any size the window reaches.
constexpr int kImageSide = 256;
} // namespace

RadialGlow::RadialGlow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RadialGlow::changeLook()
{
    m_lookChanged = true;
    update();
    Q_EMIT lookChanged();
}

void RadialGlow::setCentreColor(const QColor &color)
{
    if (color != m_centre) {
        m_centre = color;
        changeLook();
    }
}

void RadialGlow::setMiddleColor(const QColor &color)
{
    if (color != m_middle) {
        m_middle = color;
        changeLook();
    }
}

void RadialGlow::setMiddleStop(qreal stop)
{
    if (!qFuzzyCompare(stop, m_middleStop)) {
        m_middleStop = stop;
        changeLook();
    }
}

void RadialGlow::setEdgeColor(const QColor &color)
{
    if (color != m_edge) {
        m_edge = color;
        changeLook();
    }
}

// The gradient's radius is half the side, so the corners lie beyond its last stop and take the
// edge colour.
QImage RadialGlow::image(int side) const
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const qreal radius = side / 2.0;
    QRadialGradient gradient(QPointF(radius, radius), radius);
    gradient.setColorAt(0, m_centre);
    gradient.setColorAt(m_middleStop, m_middle);
    gradient.setColorAt(1, m_edge);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QSGNode *RadialGlow::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    // With no area there is nothing to draw; the node goes, and a later call builds a new one.
    if (width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it is replaced or the node dies.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, even if the look is unchanged.
        m_lookChanged = true;
    }
    if (m_lookChanged) {
        node->setTexture(window()->createTextureFromImage(image(kImageSide)));
        m_lookChanged = false;
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace vt
