#include "spinnerring.h"

#include <QPainter>
#include <QPen>

namespace vt {

SpinnerRing::SpinnerRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpinnerRing::setTrackColor(const QColor &color)
{
    if (color == m_track)
        return;
    m_track = color;
    changeLook();
}

void SpinnerRing::setArcColor(const QColor &color)
{
    if (color == m_arc)
        return;
    m_arc = color;
    changeLook();
}

void SpinnerRing::setLineWidth(qreal width)
{
    if (qFuzzyCompare(width, m_lineWidth))
        return;
    m_lineWidth = width;
    changeLook();
}

void SpinnerRing::changeLook()
{
    update();
    Q_EMIT lookChanged();
}

void SpinnerRing::paint(QPainter *painter)
{
    // The line's centre runs half its width inside the ring's outer edge.
    const qreal inset = kRim + m_lineWidth / 2;
    const QRectF ring = boundingRect().adjusted(inset, inset, -inset, -inset);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_track, m_lineWidth));
    painter->drawEllipse(ring);
    // From 45° to 135°, counter-clockwise from three o'clock, in sixteenths of a degree.
    painter->setPen(QPen(m_arc, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    painter->drawArc(ring, 45 * 16, 90 * 16);
}

} // namespace vt
