#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace vt {

// Shows the not-allowed pointer over a disabled button. Qt Quick leaves disabled items out when it
// looks for the pointer shape, so a disabled Button cannot set it itself (a loading one, still
// enabled, does). This watches the window's pointer moves, finds the item that would take a press
// there, and while that is a disabled button holds an application override cursor; the window's
// own cursor, which Qt keeps up to date underneath, shows again once it lets go.
class InactiveButtonCursor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    explicit InactiveButtonCursor(QObject *parent = nullptr);
    ~InactiveButtonCursor() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // The disabled button under the scene point, if the item that would take a press there is one
    // or lies inside one; null otherwise (an enabled control, a popup or its dimmer above it).
    static QQuickItem *disabledButtonAt(QQuickWindow *window, QPointF scenePoint);

Q_SIGNALS:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QPointF scenePoint);
    void hold(QQuickItem *button);
    void release();

    QPointer<QQuickWindow> m_window;
    bool m_holding = false;        // the override cursor is set
    QPointer<QQuickItem> m_button; // the disabled button it is held for
    QMetaObject::Connection m_buttonChanged;
    QMetaObject::Connection m_buttonGone;
};

} // namespace vt
