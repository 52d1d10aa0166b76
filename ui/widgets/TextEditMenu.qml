pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The usual context menu of a text field, opened by a right click on it, or by the Menu key or
// Shift+F10 while it has the focus: cut, copy, paste and select all, each offered when it applies.
// Declared inside the field. The menu is built the first time it opens: built with the screen, it
// would cost the screen's first frame and keep the window rendering while its list settles.
TapHandler {
    id: root

    required property TextInput field
    property EditMenu menu: null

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

    component EditMenu: T.Menu {
        id: editMenu

        required property TextInput field
        readonly property bool hidesText: field.echoMode !== TextInput.Normal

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

    readonly property Component menuComponent: Component {
        EditMenu {}
    }

    // The keyboard's ways to the same menu, at the text cursor, while the field has the focus.
    readonly property Shortcut keyboardOpening: Shortcut {
        sequences: ["Menu", "Shift+F10"]
        enabled: root.field.activeFocus
        onActivated: {
            const cursor = root.field.cursorRectangle
            root.ensureMenu().popup(root.field, cursor.x, cursor.y + cursor.height)
        }
    }

    function ensureMenu(): EditMenu {
        if (!root.menu)
            root.menu = root.menuComponent.createObject(root.field,
                                                        { parent: root.field, field: root.field })
        return root.menu
    }

    acceptedButtons: Qt.RightButton
    onTapped: root.ensureMenu().popup()
}
