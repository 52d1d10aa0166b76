#pragma once

#include <QtQml/qqmlregistration.h>
#include <QtQuick/private/qquickflickable_p.h>

namespace vt {

// The window's scrolling page, moved as a desktop page is: by the wheel, the scroll bar and the
// layout's own scrolling to the control that takes the keyboard's focus, and never past its ends.
// A drag of the pointer does not move it: it selects text or leaves a button as it does anywhere
// else on the desktop, and a press that drifts a few pixels still clicks. A drag of a finger on a
// touch screen still flicks it.
class PageFlickable : public QQuickFlickable
{
    Q_OBJECT
    QML_ELEMENT
public:
    explicit PageFlickable(QQuickItem *parent = nullptr);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace vt
