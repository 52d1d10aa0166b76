pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// Pairing and onboarding: one column up to 460 wide, centred while it fits, scrolling otherwise.
T.ScrollView {
    id: root

    required property AppRoot appRoot

    objectName: "centredLayout"
    contentWidth: availableWidth
    contentHeight: Math.max(availableHeight, column.implicitHeight + 64)

    background: Rectangle { color: Theme.color.bg }
    T.ScrollBar.vertical: VtScrollBar {
        objectName: "windowScrollBar"
        parent: root
        x: root.width - width
        height: root.height
    }

    Column {
        id: column

        objectName: "centredColumn"
        // On whole pixels, so that the cards' hairlines stay sharp.
        width: Math.min(460, root.availableWidth - 64)
        x: Math.round((root.availableWidth - width) / 2)
        y: Math.max(32, Math.round((root.availableHeight - implicitHeight) / 2))
        spacing: 0

        BannerArea {
            id: banner

            width: column.width
            appRoot: root.appRoot
        }
        Item {
            width: 1
            height: banner.visible ? 14 : 0
        }
        ScreenLoader {
            objectName: "screenLoader"
            width: column.width
            appRoot: root.appRoot
            inTabbedLayout: false
        }
    }
}
