#include "pageflickable.h"

#include <QMouseEvent>
#include <QPointingDevice>

namespace vt {
namespace {

// A mouse event from a mouse, not one Qt made from a touch.
bool fromMouse(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *device = static_cast<const QMouseEvent *>(event)->pointingDevice();
        return device && device->type() == QInputDevice::DeviceType::Mouse;
    }
    default:
        return false;
    }
}

} // namespace

PageFlickable::PageFlickable(QQuickItem *parent)
    : QQuickFlickable(parent)
{
    setBoundsBehavior(StopAtBounds);
}

// The page watches what goes to its content only to take a drag over; from a mouse it lets it be.
bool PageFlickable::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (fromMouse(event))
        return false;
    return QQuickFlickable::childMouseEventFilter(item, event);
}

// A press of the mouse on the page itself, between its controls, only stops a scroll under way
// (the Flickable takes it for that); the drag that follows moves nothing, and the release ends the
// press when the grab goes.
void PageFlickable::mouseMoveEvent(QMouseEvent *event)
{
    if (fromMouse(event)) {
        event->accept();
        return;
    }
    QQuickFlickable::mouseMoveEvent(event);
}

void PageFlickable::mouseReleaseEvent(QMouseEvent *event)
{
    if (fromMouse(event)) {
        event->accept();
        return;
    }
    QQuickFlickable::mouseReleaseEvent(event);
}

} // namespace vt
