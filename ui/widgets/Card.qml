pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// A surface container: white, hairline border, large radius, card shadow.
Item {
    id: root

    property real pad: 16
    property color background: Theme.color.surface
    default property alias content: column.data

    implicitWidth: column.implicitWidth + 2 * pad
    implicitHeight: column.implicitHeight + 2 * pad

    Shadow {
        layers: Theme.shadow.card
        radius: Theme.radius.lg
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.lg
        color: root.background
        border.width: 1
        border.color: Theme.color.border
    }
    Column {
        id: column

        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
    }
}
