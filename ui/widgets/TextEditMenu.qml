pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The usual context menu of a text field: cut, copy, paste and select all, each offered when it
// applies. The field opens it with popup() on a right click.
T.Menu {
    id: root

    required property TextInput field

    component EditItem: T.MenuItem {
        id: editItem

        implicitHeight: 34
        leftPadding: 12
        rightPadding: 12
        background: Rectangle {
            radius: 6
            color: editItem.highlighted ? Theme.color.surfaceAlt : "transparent"
        }
        contentItem: T.Label {
            text: editItem.text
            color: editItem.enabled ? Theme.color.text : Theme.color.textMute
            font.family: Theme.font.family
            font.pixelSize: Theme.type.small.size
            verticalAlignment: Text.AlignVCenter
        }
    }

    readonly property bool hidesText: field.echoMode !== TextInput.Normal

    objectName: "textEditMenu"
    padding: 4
    // Opening the menu must not take the field's selection away.
    onAboutToShow: root.field.forceActiveFocus()

    background: Rectangle {
        implicitWidth: 180
        radius: Theme.radius.md
        color: Theme.color.surface
        border.width: 1
        border.color: Theme.color.border
        Shadow { layers: Theme.shadow.lg; radius: Theme.radius.md }
    }

    EditItem {
        objectName: "cutItem"
        text: "Вырезать"
        enabled: root.field.selectedText.length > 0 && !root.field.readOnly && !root.hidesText
        onTriggered: root.field.cut()
    }
    EditItem {
        objectName: "copyItem"
        text: "Копировать"
        enabled: root.field.selectedText.length > 0 && !root.hidesText
        onTriggered: root.field.copy()
    }
    EditItem {
        objectName: "pasteItem"
        text: "Вставить"
        // Read only while the menu shows: asking whether the clipboard holds text is a round trip
        // to the window system, which the screen's first frame need not wait for.
        enabled: root.visible && root.field.canPaste
        onTriggered: root.field.paste()
    }
    EditItem {
        objectName: "selectAllItem"
        text: "Выделить всё"
        enabled: root.field.text.length > 0
        onTriggered: root.field.selectAll()
    }
}
