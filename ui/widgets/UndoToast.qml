pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import QtQuick.Templates as Templates
import Vitrella.Ui

// A navy toast 24 above the window's bottom edge with an undo action. It calls expire once,
// `duration` ms after it appeared; its owner removes it on undo or expire.
Rectangle {
    id: root

    property string message
    property int duration: 5000
    signal undo
    signal expire

    // Above everything, an open menu included: menus are popups in the window's overlay, so the
    // toast shows from there as soon as it is in a window. Its owner still owns it.
    readonly property Item overlay: Templates.Overlay.overlay
    onOverlayChanged: root.moveToOverlay()
    Component.onCompleted: root.moveToOverlay()
    function moveToOverlay() {
        if (root.overlay && root.parent !== root.overlay)
            root.parent = root.overlay
    }

    z: 1000
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: 24 - translate.y
    implicitWidth: row.implicitWidth + 36
    implicitHeight: row.implicitHeight + 24
    radius: Theme.radius.md
    color: Theme.color.navy
    Accessible.role: Accessible.AlertMessage
    Accessible.name: message

    onDurationChanged: timer.restart()

    Timer {
        id: timer

        interval: root.duration
        running: true
        onTriggered: root.expire()
    }

    Shadow { layers: Theme.shadow.lg; radius: Theme.radius.md }

    Row {
        id: row

        x: 18
        y: 12
        spacing: 16

        VtText {
            text: root.message
            color: Theme.color.white
            textStyle: Theme.type.small
            wrapMode: Text.NoWrap
            anchors.verticalCenter: parent.verticalCenter
        }
        T.AbstractButton {
            id: undoAction

            objectName: "undoAction"
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: "Отменить"
            onClicked: root.undo()
            contentItem: T.Label {
                text: "Отменить"
                textFormat: Text.PlainText
                color: Theme.color.gold
                font.family: Theme.font.family
                font.pixelSize: Theme.type.small.size
                font.weight: 700
                Accessible.ignored: true
            }
            background: Item {
                FocusRing { shown: undoAction.visualFocus }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    // vt-toast-in: rises 12 px while fading in, 200 ms.
    property Translate translate: Translate { y: 0 }
    ParallelAnimation {
        running: !Theme.reducedMotion
        NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 200
                          easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeCurve }
        NumberAnimation { target: root.translate; property: "y"; from: 12; to: 0; duration: 200
                          easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeCurve }
    }
}
