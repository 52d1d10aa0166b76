pragma ComponentBehavior: Bound
import QtQuick
// The template: every part the Basic style gives a scroll bar is set here.
import QtQuick.Templates as T
import Vitrella.Ui

// The window-wide scroll bar: 10 px, a fully rounded thumb inset by 3 px, darker while hovered.
T.ScrollBar {
    id: root

    implicitWidth: orientation === Qt.Vertical ? 10 : 100
    implicitHeight: orientation === Qt.Horizontal ? 10 : 100
    padding: 3
    minimumSize: 0.05
    visible: size < 1
    hoverEnabled: true

    contentItem: Rectangle {
        radius: Math.min(width, height) / 2
        color: root.hovered || root.pressed ? Theme.color.scrollThumbHover : Theme.color.scrollThumb
    }
    background: Item {}
}
