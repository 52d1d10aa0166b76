pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The three-dot menu of a clip card with its one item, "Удалить ролик".
T.AbstractButton {
    id: root

    readonly property bool open: menu.opened
    signal deleteClip

    // The menu's one item; a component of its own, so that the popup's content stays deferred.
    // A menu item for its accessible role: Qt 6.4 gives a control the role of its type whenever
    // accessibility comes on, over one set here.
    component DeleteItem: T.MenuItem {
        id: deleteItem

        implicitHeight: 40
        leftPadding: 10
        rightPadding: 10
        Accessible.role: Accessible.MenuItem
        Accessible.name: "Удалить ролик"
        background: Rectangle {
            radius: 8
            color: deleteItem.hovered ? Theme.color.dangerSoft : "transparent"
        }
        contentItem: Row {
            spacing: 8
            SvgIcon {
                size: 16
                color: Theme.color.danger
                strokePath: "M4 7 H20 M9 7 V5 H15 V7 M6 7 L7 20 H17 L18 7"
                anchors.verticalCenter: parent.verticalCenter
            }
            T.Label {
                text: "Удалить ролик"
                textFormat: Text.PlainText
                color: Theme.color.danger
                font.family: Theme.font.family
                font.pixelSize: Theme.type.small.size
                font.weight: 600
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    implicitWidth: 40
    implicitHeight: 40
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Действия с роликом"
    Accessible.description: open ? "меню открыто" : "меню закрыто"
    onClicked: root.open ? menu.close() : menu.open()

    background: Rectangle {
        radius: 8
        color: root.open ? Theme.color.surfaceAlt : Theme.alpha(Theme.color.white, 0.7)
        FocusRing { shown: root.visualFocus }
    }
    contentItem: Item {
        SvgIcon {
            anchors.centerIn: parent
            size: 18
            color: Theme.color.textSoft
            fillPath: "M10.4 5 A1.6 1.6 0 1 0 13.6 5 A1.6 1.6 0 1 0 10.4 5 Z M10.4 12 A1.6 1.6 0 1 0 13.6 12 A1.6 1.6 0 1 0 10.4 12 Z M10.4 19 A1.6 1.6 0 1 0 13.6 19 A1.6 1.6 0 1 0 10.4 19 Z"
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    // While the menu is open: a press anywhere outside the trigger and the menu closes it, and
    // still reaches whatever is under it.
    MouseArea {
        enabled: root.open
        parent: root.Window.contentItem
        anchors.fill: parent
        z: 998
        onPressed: mouse => {
            const inTrigger = root.contains(root.mapFromItem(this, mouse.x, mouse.y))
            if (!inTrigger)
                menu.close()
            mouse.accepted = false
        }
    }

    T.Popup {
        id: menu

        objectName: "clipMenu"
        y: 44
        x: root.width - width
        width: Math.max(170, implicitWidth)
        padding: 4
        // Outside presses are watched below, so that a press on the trigger only toggles.
        closePolicy: T.Popup.CloseOnEscape
        focus: true

        background: Rectangle {
            Accessible.role: Accessible.PopupMenu
            Accessible.name: "Действия с роликом"
            radius: Theme.radius.md
            color: Theme.color.surface
            border.width: 1
            border.color: Theme.color.border
            Shadow { layers: Theme.shadow.lg; radius: Theme.radius.md }
        }
        contentItem: DeleteItem {
            objectName: "deleteItem"
            onClicked: {
                menu.close()
                root.deleteClip()
            }
        }
    }
}
