#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vt {

// The spinner's still picture: a ring of lineWidth in trackColor, its top quarter in arcColor with
// flat ends. The ring's outer edge runs kRim inside the item's, so that its antialiased rim is not
// cut where it meets the edge; the spinner lays the item over its own box by that much all round
// and turns it. Painted into a texture, so a spinner costs no shape of its own to triangulate.
class SpinnerRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY lookChanged)
    Q_PROPERTY(QColor arcColor READ arcColor WRITE setArcColor NOTIFY lookChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lookChanged)
    Q_PROPERTY(qreal rim READ rim CONSTANT)
public:
    static constexpr qreal kRim = 1;

    explicit SpinnerRing(QQuickItem *parent = nullptr);

    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor &color);
    QColor arcColor() const { return m_arc; }
    void setArcColor(const QColor &color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    qreal rim() const { return kRim; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void lookChanged();

private:
    void changeLook();

    QColor m_track = Qt::gray;
    QColor m_arc = Qt::black;
    qreal m_lineWidth = 2;
};

} // namespace vt
