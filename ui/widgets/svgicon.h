#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vt {

// A small line icon drawn in a 24-unit box scaled to size: strokePath as 2-unit (strokeWidth)
// round-capped, round-joined lines, fillPath filled, and knobPath as white knobs outlined like the
// lines, each in color and in that order. Paths are SVG path data (svgpath.h); what lies outside
// the box is cut off. Painted into a texture once per look, so an icon costs the first frame no
// shape of its own to triangulate.
class SvgIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QString strokePath READ strokePath WRITE setStrokePath NOTIFY strokePathChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)
    Q_PROPERTY(QString fillPath READ fillPath WRITE setFillPath NOTIFY fillPathChanged)
    Q_PROPERTY(QString knobPath READ knobPath WRITE setKnobPath NOTIFY knobPathChanged)
public:
    explicit SvgIcon(QQuickItem *parent = nullptr);

    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QString strokePath() const { return m_stroke.data; }
    void setStrokePath(const QString &data);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);
    QString fillPath() const { return m_fill.data; }
    void setFillPath(const QString &data);
    QString knobPath() const { return m_knob.data; }
    void setKnobPath(const QString &data);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sizeChanged();
    void colorChanged();
    void strokePathChanged();
    void strokeWidthChanged();
    void fillPathChanged();
    void knobPathChanged();

private:
    struct Path {
        QString data;
        QPainterPath shape;
    };
    // Reads data into path; false when it did not change.
    bool setPath(Path &path, const QString &data, const char *property);

    qreal m_size = 19;
    QColor m_color = Qt::black;
    qreal m_strokeWidth = 2;
    Path m_stroke;
    Path m_fill;
    Path m_knob;
};

} // namespace vt
