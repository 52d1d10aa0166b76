pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The mark before a generation stage: a tick in an emerald circle once done, a turning ring while
// active, a dim dot while pending (as wide as the ring, so the labels line up).
Item {
    id: root

    property bool done: false
    property bool active: false

    implicitWidth: done ? 16 : 14
    implicitHeight: done ? 16 : active ? 14 : 8
    // The stage's label says all there is to say.
    Accessible.ignored: true

    Rectangle {
        objectName: "doneMark"
        visible: root.done
        width: 16
        height: 16
        radius: 8
        color: Theme.color.emerald

        Text {
            anchors.centerIn: parent
            text: "✓"
            textFormat: Text.PlainText
            color: Theme.color.white
            font.family: Theme.font.family
            font.pixelSize: 10
            lineHeightMode: Text.FixedHeight
            lineHeight: 10
            verticalAlignment: Text.AlignVCenter
        }
    }
    Spinner {
        objectName: "activeMark"
        visible: !root.done && root.active
        diameter: 14
        trackColor: Theme.color.border
        arcColor: Theme.color.emerald
    }
    Rectangle {
        objectName: "pendingMark"
        visible: !root.done && !root.active
        x: 3
        width: 8
        height: 8
        radius: 4
        color: Theme.color.borderStrong
    }
}
