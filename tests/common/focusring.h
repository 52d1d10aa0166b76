#pragma once

// Whether a promoter can see where keyboard focus is: the focused control's ring (or a field's
// halo, both named "focusRing") is shown, opaque, inside the window and cut by no clipping
// ancestor.

#include "scenetest.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace vt::test {

inline QString describe(const QQuickItem *item)
{
    const QString name = item->objectName();
    return QString::fromLatin1(item->metaObject()->className()) +
           (name.isEmpty() ? QString() : " \"" + name + '"');
}

// Why the focused item's ring cannot be seen, or an empty text when it can.
inline QString focusRingFault(QQuickItem *focused)
{
    if (!focused)
        return QStringLiteral("nothing has the focus");
    QQuickItem *ring = findItem(focused, QStringLiteral("focusRing"));
    if (!ring)
        return describe(focused) + " has no focus ring";
    if (!ring->isVisible())
        return describe(focused) + ": its ring is hidden";
    qreal opacity = 1;
    for (auto *item = ring; item; item = item->parentItem())
        opacity *= item->opacity();
    if (opacity < 0.99)
        return describe(focused) + ": its ring is at opacity " + QString::number(opacity);
    const QRectF rect = ring->mapRectToScene(ring->boundingRect());
    if (!QRectF(QPointF(0, 0), ring->window()->size()).contains(rect))
        return describe(focused) + ": its ring leaves the window";
    for (auto *item = ring->parentItem(); item; item = item->parentItem()) {
        if (item->clip() && !item->mapRectToScene(item->boundingRect()).contains(rect))
            return describe(focused) + ": its ring is clipped by " + describe(item);
    }
    return {};
}

} // namespace vt::test
