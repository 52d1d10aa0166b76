pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The program's commands. On macOS they are the native menu bar (About, File, Edit, View, Window,
// Help); elsewhere the same commands answer their standard shortcuts. The text fields' editing
// shortcuts (cut, copy, paste, select all, undo) are the fields' own everywhere.
Item {
    id: root

    required property var window // the scene's window

    function toggleFullScreen() {
        root.window.visibility = root.window.visibility === Window.FullScreen ? Window.Windowed
                                                                              : Window.FullScreen
    }

    Shortcut {
        objectName: "fullScreenShortcut"
        enabled: Qt.platform.os !== "osx"
        sequences: ["F11", "Ctrl+Shift+F"]
        onActivated: root.toggleFullScreen()
    }
    Shortcut {
        enabled: Qt.platform.os !== "osx"
        sequences: ["Ctrl+W", "Ctrl+F4"]
        onActivated: root.window.close()
    }
    Shortcut {
        enabled: Qt.platform.os !== "osx"
        sequences: ["Ctrl+Q"]
        onActivated: Qt.quit()
    }

    Loader {
        active: Qt.platform.os === "osx"
        source: "MacMenuBar.qml"
        onLoaded: {
            const menuBar = item as MacMenuBar
            menuBar.window = root.window
            menuBar.field = Qt.binding(() => root.window.activeFocusItem as TextInput)
            menuBar.toggleFullScreen.connect(root.toggleFullScreen)
        }
    }
}
