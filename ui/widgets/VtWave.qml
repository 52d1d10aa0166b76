pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// vt-wave: scales its target vertically from 0.3 to 1 and back, about the target's vertical centre,
// without end, with the timing its user gives. While inactive, and under reduced motion, the
// target stands still at its full height.
SequentialAnimation {
    id: root

    required property Item target
    property bool active: true
    // One way, 0.3 → 1 or back.
    property int duration: 450
    // Before the first movement only: waves started together stay apart.
    property int delay: 0
    property var easingCurve: Theme.easeInOutCurve

    running: active && !Theme.reducedMotion && target.visible
    onRunningChanged: if (!running) root.scale.yScale = 1

    property Scale scale: Scale { origin.y: root.target.height / 2; yScale: 1 }
    // qmllint disable property
    // A list property is assigned whole from JavaScript; qmllint takes it for read-only.
    Component.onCompleted: root.target.transform = [root.scale]
    // qmllint enable property

    PauseAnimation { duration: root.delay }
    SequentialAnimation {
        loops: Animation.Infinite

        NumberAnimation {
            target: root.scale; property: "yScale"; from: 0.3; to: 1; duration: root.duration
            easing.type: Easing.Bezier; easing.bezierCurve: root.easingCurve
        }
        NumberAnimation {
            target: root.scale; property: "yScale"; from: 1; to: 0.3; duration: root.duration
            easing.type: Easing.Bezier; easing.bezierCurve: root.easingCurve
        }
    }
}
