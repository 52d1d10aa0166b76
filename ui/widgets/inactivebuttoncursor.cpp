#include "inactivebuttoncursor.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace vt {

namespace {

bool isButton(const QQuickItem *item)
{
    return item->inherits("QQuickAbstractButton");
}
bool isOverlay(const QQuickItem *item)
{
    return item->inherits("QQuickOverlay");
}

// Whether a press at this point would be offered to the item, its enabled state aside. Popups and
// their dimmers are children of the window's overlay: whatever of them lies under the point covers
// what is below, whether it takes presses or not.
bool takesPointer(const QQuickItem *item)
{
    if (item->parentItem() && isOverlay(item->parentItem()))
        return true;
    return !isOverlay(item) &&
           (item->acceptedMouseButtons() != Qt::NoButton || item->acceptHoverEvents());
}

// The topmost item that would take the pointer at the point, searched as Qt Quick delivers:
// children before their parent, in reverse paint order, clipping items hiding what lies outside
// them.
QQuickItem *pointerItemAt(QQuickItem *item, QPointF scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    const QPointF local = item->mapFromScene(scenePoint);
    if (item->clip() && !item->contains(local))
        return nullptr;
    auto children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem *a, const QQuickItem *b) { return a->z() < b->z(); });
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (auto *found = pointerItemAt(*it, scenePoint))
            return found;
    }
    return takesPointer(item) && item->contains(local) ? item : nullptr;
}

} // namespace

InactiveButtonCursor::InactiveButtonCursor(QObject *parent)
    : QObject(parent)
{}

InactiveButtonCursor::~InactiveButtonCursor()
{
    release();
}

void InactiveButtonCursor::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    release();
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    Q_EMIT windowChanged();
}

QQuickItem *InactiveButtonCursor::disabledButtonAt(QQuickWindow *window, QPointF scenePoint)
{
    for (auto *item = pointerItemAt(window->contentItem(), scenePoint); item;
         item = item->parentItem()) {
        if (isButton(item))
            return item->isEnabled() ? nullptr : item;
    }
    return nullptr;
}

bool InactiveButtonCursor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::Enter:
            follow(static_cast<QSinglePointEvent *>(event)->scenePosition());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::WindowDeactivate:
            release();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void InactiveButtonCursor::follow(QPointF scenePoint)
{
    if (auto *button = disabledButtonAt(m_window, scenePoint))
        hold(button);
    else
        release();
}

void InactiveButtonCursor::hold(QQuickItem *button)
{
    if (m_holding && button == m_button)
        return;
    disconnect(m_buttonChanged);
    disconnect(m_buttonGone);
    m_button = button;
    // A button that comes back to life, or goes, under a still pointer gives the pointer back.
    m_buttonChanged =
        connect(button, &QQuickItem::enabledChanged, this, &InactiveButtonCursor::release);
    m_buttonGone = connect(button, &QObject::destroyed, this, &InactiveButtonCursor::release);
    if (!m_holding)
        QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
    m_holding = true;
}

void InactiveButtonCursor::release()
{
    disconnect(m_buttonChanged);
    disconnect(m_buttonGone);
    m_button = nullptr;
    if (m_holding)
        QGuiApplication::restoreOverrideCursor();
    m_holding = false;
}

} // namespace vt
