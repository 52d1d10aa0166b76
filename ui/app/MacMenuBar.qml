pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.platform as Platform

// The native menu bar of macOS ("Ctrl" is the Command key there). The Edit items act on the
// focused text field.
Platform.MenuBar {
    id: root

    signal toggleFullScreen

    property TextInput field // the focused text field, if any

    Platform.Menu {
        title: "Vitrella Promoter"
        Platform.MenuItem {
            text: "О программе " + Qt.application.name
            role: Platform.MenuItem.AboutRole
            onTriggered: root.about.open()
        }
        Platform.MenuItem {
            text: "Завершить " + Qt.application.name
            role: Platform.MenuItem.QuitRole
            shortcut: "Ctrl+Q"
            onTriggered: Qt.quit()
        }
    }
    Platform.Menu {
        title: "Файл"
        Platform.MenuItem {
            text: "Закрыть окно"
            shortcut: "Ctrl+W"
            onTriggered: root.window.close()
        }
    }
    Platform.Menu {
        title: "Правка"
        Platform.MenuItem {
            text: "Отменить"
            shortcut: "Ctrl+Z"
            enabled: root.field !== null && root.field.canUndo
            onTriggered: root.field.undo()
        }
        Platform.MenuItem {
            text: "Повторить"
            shortcut: "Ctrl+Shift+Z"
            enabled: root.field !== null && root.field.canRedo
            onTriggered: root.field.redo()
        }
        Platform.MenuSeparator {}
        Platform.MenuItem {
            text: "Вырезать"
            shortcut: "Ctrl+X"
            enabled: root.field !== null && root.field.selectedText.length > 0
            onTriggered: root.field.cut()
        }
        Platform.MenuItem {
            text: "Копировать"
            shortcut: "Ctrl+C"
            enabled: root.field !== null && root.field.selectedText.length > 0
            onTriggered: root.field.copy()
        }
        Platform.MenuItem {
            text: "Вставить"
            shortcut: "Ctrl+V"
            enabled: root.field !== null && root.field.canPaste
            onTriggered: root.field.paste()
        }
        Platform.MenuItem {
            text: "Выделить всё"
            shortcut: "Ctrl+A"
            enabled: root.field !== null
            onTriggered: root.field.selectAll()
        }
    }
    Platform.Menu {
        title: "Вид"
        Platform.MenuItem {
            text: "Полноэкранный режим"
            shortcut: "Ctrl+Meta+F"
            onTriggered: root.toggleFullScreen()
        }
    }
    Platform.Menu {
        title: "Окно"
        Platform.MenuItem {
            text: "Свернуть"
            shortcut: "Ctrl+M"
            onTriggered: root.window.showMinimized()
        }
        Platform.MenuItem {
            text: "Масштабировать"
            onTriggered: root.window.visibility === Window.Maximized ? root.window.showNormal()
                                                                      : root.window.showMaximized()
        }
    }
    Platform.Menu {
        title: "Справка"
        Platform.MenuItem {
            text: "О программе " + Qt.application.name
            onTriggered: root.about.open()
        }
    }

    property Platform.MessageDialog about: Platform.MessageDialog {
        title: "О программе"
        text: Qt.application.name
        informativeText: "Версия " + Qt.application.version
        buttons: Platform.MessageDialog.Ok
    }
}
