#include "accessibleprogressbar.h"

#include <QAccessible>
#include <QQuickItem>
#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

namespace vt {
namespace {

// Qt Quick's own accessible item, with the value interface it keeps from progress bars.
class AccessibleProgressBar final : public QAccessibleQuickItem
{
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QVariant currentValue() const override { return item()->property("value"); }
    void setCurrentValue(const QVariant &) override {} // it shows progress, it takes none
    QVariant minimumValue() const override { return item()->property("from"); }
    QVariant maximumValue() const override { return item()->property("to"); }
    QVariant minimumStepSize() const override { return 0; }

protected:
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleQuickItem::interface_cast(type);
    }
};

// Asked before Qt Quick's own factory, which was installed when its library loaded: the later
// factory is asked first.
QAccessibleInterface *progressBarFactory(const QString &, QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Like Qt Quick, only for items that take part in accessibility.
    if (!item || !item->inherits("QQuickProgressBar") ||
        !QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new AccessibleProgressBar(item);
}

} // namespace

void installAccessibleProgressBars()
{
    QAccessible::installFactory(progressBarFactory);
}

} // namespace vt
