import QtQuick
import Vitrella.Ui

// The interface scene: the window background, then the centred or the tabbed layout with the
// current screen.
Item {
    id: root

    required property AppRoot appRoot

    // The window-wide background: a radial glow 1200 × 600 centred 10 % above the top edge, drawn
    // only while no layout is there. The layouts show the window's colour: drawn under one, the
    // glow cost the first frame its texture and a window of overdraw.
    Rectangle {
        anchors.fill: parent
        color: Theme.color.windowEdge
        visible: layout.item === null

        // The ellipse of a 1200 × 600 circle squeezed to half its height about its centre.
        RadialGlow {
            x: root.width / 2 - 600
            y: -0.1 * root.height - 150
            width: 1200
            height: 300
            centreColor: Theme.color.windowGlow
            middleColor: Theme.color.bg
            middleStop: 0.55
            edgeColor: Theme.color.windowEdge
        }
    }

    // The page colour fills the window with the clear that begins every frame, and is the layouts'
    // background: a rectangle over the whole window cost the first frame a drawing state of its
    // own and a window of fill.
    Binding {
        target: root.Window.window
        property: "color"
        value: Theme.color.bg
    }

    AppCommands {
        window: root.Window.window
    }
    InactiveButtonCursor {
        window: root.Window.window
    }

    // Each layout's file is read when it is first chosen: a start on the pairing screen reads
    // nothing of the sidebar and the tabbed screens.
    FileLoader {
        id: layout

        objectName: "layout"
        anchors.fill: parent
        appRoot: root.appRoot
        file: Qt.resolvedUrl(root.appRoot.tabbed ? "TabbedLayout.qml" : "CentredLayout.qml")
    }
}
