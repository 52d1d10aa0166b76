#include "pageflickable.h"

#include <QMouseEvent>
#include <QPointingDevice>

namespace vt {
namespace {

// Whether the mouse event is one Qt made from a finger on a touch screen. Only those may drag the
// page: a mouse, and whatever else moves the pointer (Wayland reports a plain mouse as coming from
// its touchpad device), never does.
bool fromFinger(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto *device = static_cast<const QMouseEvent *>(event)->pointingDevice();
        return device && device->type() == QInputDevice::DeviceType::TouchScreen;
    }
    default:
        return true; // not a mouse event: the Flickable's own handling stands
    }
}

} // namespace

PageFlickable::PageFlickable(QQuickItem *parent)
    : QQuickFlickable(parent)
{
    setBoundsBehavior(StopAtBounds);
}

// The page watches what goes to its content only to take a drag over; from the pointer it lets it
// be.
bool PageFlickable::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (!fromFinger(event))
        return false;
    return QQuickFlickable::childMouseEventFilter(item, event);
}

// A press of the pointer on the page itself, between its controls, only stops a scroll under way
// (the Flickable takes it for that); the drag that follows moves nothing, and the release ends the
// press when the grab goes.
void PageFlickable::mouseMoveEvent(QMouseEvent *event)
{
    if (!fromFinger(event)) {
        event->accept();
        return;
    }
    QQuickFlickable::mouseMoveEvent(event);
}

void PageFlickable::mouseReleaseEvent(QMouseEvent *event)
{
    if (!fromFinger(event)) {
        event->accept();
        return;
    }
    QQuickFlickable::mouseReleaseEvent(event);
}

} // namespace vt
