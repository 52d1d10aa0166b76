import QtQuick
import Vitrella.Ui

// The keyboard focus ring: 2 px emerald, 2 px outside the widget, following its radius.
Rectangle {
    property bool shown: false

    anchors.fill: parent
    anchors.margins: -4
    radius: (parent && parent.radius > 0 ? parent.radius : 6) + 4
    color: "transparent"
    border.width: 2
    border.color: Theme.color.emerald
    visible: shown
}
