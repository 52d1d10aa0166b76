pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// Feed, clips, viewer, balance and settings: the sidebar, then the scrolling content pane.
Rectangle {
    id: root

    required property AppRoot appRoot

    objectName: "tabbedLayout"
    color: Theme.color.surface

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

    T.ScrollView {
        id: pane

        function reveal(item: Item) {
            const view = pane.contentItem as Flickable
            let inside = item
            while (inside && inside !== column)
                inside = inside.parent
            if (!inside || !view)
                return
            const margin = 8
            const area = item.mapToItem(view.contentItem, 0, 0, item.width, item.height)
            if (area.y - margin < view.contentY)
                view.contentY = Math.max(0, area.y - margin)
            else if (area.y + area.height + margin > view.contentY + view.height)
                view.contentY = Math.min(view.contentHeight - view.height, area.y + area.height + margin - view.height)
        }

        anchors.left: sidebar.right
        anchors.right: parent.right
        height: parent.height
        contentWidth: availableWidth
        contentHeight: column.implicitHeight + 32 + 56
        background: Rectangle { color: Theme.color.bg }
        T.ScrollBar.vertical: VtScrollBar { parent: pane; x: pane.width - width; height: pane.height }

        Column {
            id: column

            readonly property real sidePadding: Math.max(24, Math.min(root.width * 0.04, 56))
            // The column's box, its side paddings included, is at most this wide.
            readonly property real maxWidth: Math.max(680, Math.min(root.width * 0.92, 1440))
            readonly property real boxWidth: Math.min(maxWidth, pane.availableWidth)

            objectName: "contentColumn"
            // Whole pixels, so that the cards' hairlines stay sharp.
            width: Math.round(boxWidth - 2 * sidePadding)
            x: Math.round((pane.availableWidth - width) / 2)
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
