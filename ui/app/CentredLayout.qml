pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vitrella.Ui

// Pairing and onboarding: one column up to 460 wide, centred while it fits, scrolling otherwise.
// Its background is the window's colour (Main.qml).
Item {
    id: root

    required property AppRoot appRoot

    objectName: "centredLayout"

    PageFlickable {
        id: page

        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        T.ScrollBar.vertical: VtScrollBar { objectName: "windowScrollBar" }

        Column {
            id: column

            objectName: "centredColumn"
            // On whole pixels, so that the cards' hairlines stay sharp.
            width: Math.min(460, page.width - 64)
            x: Math.round((page.width - width) / 2)
            y: Math.max(32, Math.round((page.height - implicitHeight) / 2))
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
}
