pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The context menu of a text field: cut, copy, paste and select all, each offered when it applies.
// TextEditMenu opens it.
T.Menu {
    id: editMenu

    required property TextInput field
    readonly property bool hidesText: field.echoMode !== TextInput.Normal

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
            textFormat: Text.PlainText
            color: editItem.enabled ? Theme.color.text : Theme.color.textMute
            font.family: Theme.font.family
            font.pixelSize: Theme.type.small.size
            verticalAlignment: Text.AlignVCenter
        }
    }

    objectName: "textEditMenu"
    padding: 4
    // Opening the menu must not take the field's selection away.
    onAboutToShow: editMenu.field.forceActiveFocus()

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
        enabled: editMenu.field.selectedText.length > 0 && !editMenu.field.readOnly
                 && !editMenu.hidesText
        onTriggered: editMenu.field.cut()
    }
    EditItem {
        objectName: "copyItem"
        text: "Копировать"
        enabled: editMenu.field.selectedText.length > 0 && !editMenu.hidesText
        onTriggered: editMenu.field.copy()
    }
    EditItem {
        objectName: "pasteItem"
        text: "Вставить"
        // Read only while the menu shows: asking whether the clipboard holds text is a round
        // trip to the window system.
        enabled: editMenu.visible && editMenu.field.canPaste
        onTriggered: editMenu.field.paste()
    }
    EditItem {
        objectName: "selectAllItem"
        text: "Выделить всё"
        enabled: editMenu.field.text.length > 0
        onTriggered: editMenu.field.selectAll()
    }
}
