pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vitrella.Ui

// Feed, clips, viewer, balance and settings: the sidebar, then the scrolling content pane on the
// window's colour (Main.qml).
Item {
    id: root

    required property AppRoot appRoot

    objectName: "tabbedLayout"

    Sidebar {
        id: sidebar

        objectName: "sidebar"
        height: parent.height
        activeScreen: root.appRoot.screen
        onSelect: screen => root.appRoot.selectTab(screen)
    }

    // A control reached by the keyboard scrolls into view, its focus ring included.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() { pane.reveal(root.Window.activeFocusItem) }
    }

    PageFlickable {
        id: pane

        function reveal(item: Item) {
            let inside = item
            while (inside && inside !== column)
                inside = inside.parent
            if (!inside)
                return
            const margin = 8
            const area = item.mapToItem(pane.contentItem, 0, 0, item.width, item.height)
            if (area.y - margin < pane.contentY)
                pane.contentY = Math.max(0, area.y - margin)
            else if (area.y + area.height + margin > pane.contentY + pane.height)
                pane.contentY = Math.min(pane.contentHeight - pane.height, area.y + area.height + margin - pane.height)
        }

        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height
        contentWidth: width
        contentHeight: column.implicitHeight + 32 + 56
        T.ScrollBar.vertical: VtScrollBar {}

        Column {
            id: column

            readonly property real sidePadding: Math.max(24, Math.min(root.width * 0.04, 56))
            // The column's box, its side paddings included, is at most this wide.
            readonly property real maxWidth: Math.max(680, Math.min(root.width * 0.92, 1440))
            readonly property real boxWidth: Math.min(maxWidth, pane.width)

            objectName: "contentColumn"
            // Whole pixels, so that the cards' hairlines stay sharp.
            width: Math.round(boxWidth - 2 * sidePadding)
            x: Math.round((pane.width - width) / 2)
            y: 32

            BannerArea {
                id: banner

                width: column.width
                appRoot: root.appRoot
            }
            Item {
                width: 1
                height: banner.visible ? 18 : 0
            }
            ScreenLoader {
                objectName: "screenLoader"
                width: column.width
                appRoot: root.appRoot
                inTabbedLayout: true
            }
        }
    }
}
