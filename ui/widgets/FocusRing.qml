pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The keyboard focus ring: 2 px emerald, 2 px outside the widget, following its radius.
Rectangle {
    id: root

    property bool shown: false
    // The widget's own corners, when it is a rounded rectangle.
    readonly property Rectangle box: root.parent as Rectangle

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -4
    radius: (root.box && root.box.radius > 0 ? root.box.radius : 6) + 4
    color: "transparent"
    border.width: 2
    border.color: Theme.color.emerald
    visible: root.shown
}
