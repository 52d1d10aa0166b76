#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace vt {

// An elliptical radial gradient filling the item: centreColor at the centre, middleColor at
// middleStop of the way out, edgeColor at the ellipse and beyond it in the corners. Drawn as one
// small pre-rendered image stretched over the item, which a smooth gradient allows: no shape to
// triangulate and no gradient shader at start-up.
class RadialGlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor centreColor READ centreColor WRITE setCentreColor NOTIFY lookChanged)
    Q_PROPERTY(QColor middleColor READ middleColor WRITE setMiddleColor NOTIFY lookChanged)
    Q_PROPERTY(qreal middleStop READ middleStop WRITE setMiddleStop NOTIFY lookChanged)
    Q_PROPERTY(QColor edgeColor READ edgeColor WRITE setEdgeColor NOTIFY lookChanged)
public:
    explicit RadialGlow(QQuickItem *parent = nullptr);

    QColor centreColor() const { return m_centre; }
    void setCentreColor(const QColor &color);
    QColor middleColor() const { return m_middle; }
    void setMiddleColor(const QColor &color);
    qreal middleStop() const { return m_middleStop; }
    void setMiddleStop(qreal stop);
    QColor edgeColor() const { return m_edge; }
    void setEdgeColor(const QColor &color);

    // The gradient on a square of side pixels.
    QImage image(int side) const;

Q_SIGNALS:
    void lookChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void changeLook();

    QColor m_centre = Qt::white;
    QColor m_middle = Qt::gray;
    qreal m_middleStop = 0.5;
    QColor m_edge = Qt::black;
    bool m_lookChanged = true;
};

} // namespace vt
