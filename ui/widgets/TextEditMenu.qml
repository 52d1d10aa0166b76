pragma ComponentBehavior: Bound
import QtQuick
// The menu's C++ type, which needs no file of the Basic style read.
import QtQuick.Templates as Templates

// The usual context menu of a text field (EditMenu), opened by a right click on it, or by the Menu
// key or Shift+F10 while it has the focus. Declared inside the field. The menu is built the first
// time it opens, from its file read then: built with the screen, it would cost the screen's first
// frame and keep the window rendering while its list settles, and reading its file would bring in
// the menu controls before the first frame too.
TapHandler {
    id: root

    required property TextInput field
    // The EditMenu, once it has been opened.
    property Templates.Menu menu: null

    // The keyboard's ways to the same menu, at the text cursor, while the field has the focus.
    readonly property Shortcut keyboardOpening: Shortcut {
        sequences: ["Menu", "Shift+F10"]
        enabled: root.field.activeFocus
        onActivated: {
            const cursor = root.field.cursorRectangle
            root.ensureMenu().popup(root.field, cursor.x, cursor.y + cursor.height)
        }
    }

    function ensureMenu(): Templates.Menu {
        if (!root.menu)
            root.menu = Qt.createComponent(Qt.resolvedUrl("EditMenu.qml"))
                          .createObject(root.field, { parent: root.field, field: root.field })
        return root.menu
    }

    acceptedButtons: Qt.RightButton
    onTapped: root.ensureMenu().popup()
}
