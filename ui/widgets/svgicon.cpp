/*
 * Keeps three SVG paths, parsed when they are set, and paints them scaled from a 24-unit box to
 * the icon's size. Setters skip equal values and otherwise schedule a repaint before signalling,
 * so painting never parses.
 */
#include "svgicon.h"

#include "svgpath.h"

#include <QPainter>
#include <QPen>
#include <QQmlInfo>

namespace vt {
namespace {

constexpr qreal kBox = 24;

} // namespace

SvgIcon::SvgIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(m_size, m_size);
}

void SvgIcon::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    // The implicit size follows, but paint() scales by the size property, not by the item's actual
    // width.
    setImplicitSize(size, size);
    update();
    Q_EMIT sizeChanged();
}

void SvgIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void SvgIcon::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, m_strokeWidth))
        return;
    m_strokeWidth = width;
    update();
    Q_EMIT strokeWidthChanged();
}

void SvgIcon::setStrokePath(const QString &data)
{
    if (setPath(m_stroke, data, "strokePath"))
        Q_EMIT strokePathChanged();
}

void SvgIcon::setFillPath(const QString &data)
{
    if (setPath(m_fill, data, "fillPath"))
        Q_EMIT fillPathChanged();
}

void SvgIcon::setKnobPath(const QString &data)
{
    if (setPath(m_knob, data, "knobPath"))
        Q_EMIT knobPathChanged();
}

bool SvgIcon::setPath(Path &path, const QString &data, const char *property)
{
    if (data == path.data)
        return false;
    // Text that fails to parse is kept as well, so setting it again neither parses nor warns
    // twice.
    path.data = data;
    if (auto shape = parseSvgPath(data)) {
        path.shape = std::move(*shape);
    } else {
        qmlWarning(this) << property << " is not path data this icon can draw: " << data;
        // Clears the earlier shape, so that a stale drawing does not stay under the new text.
        path.shape = QPainterPath();
    }
    update();
    return true;
}

void SvgIcon::paint(QPainter *painter)
{
    // Scales pen widths too: at size 19 a 2-unit line is about 1.6 pixels wide.
    painter->scale(m_size / kBox, m_size / kBox);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(m_color, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(m_stroke.shape);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(m_fill.shape);
    // Drawn last, so the white covers lines beneath; this outline stays 2 units whatever
    // strokeWidth is.
    painter->setPen(QPen(m_color, 2));
    painter->setBrush(Qt::white);
    painter->drawPath(m_knob.shape);
}

} // namespace vt
