pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// vt-wave: scales its target vertically from 0.3 to 1 and back, with the timing its user gives;
// still under reduced motion.
SequentialAnimation {
    id: root

    required property Item target
    property int duration: 900
    property int delay: 0

    loops: Animation.Infinite
    running: !Theme.reducedMotion && target.visible

    property Scale scale: Scale { origin.y: root.target.height / 2; yScale: 1 }
    // qmllint disable property
    // A list property is assigned whole from JavaScript; qmllint takes it for read-only.
    Component.onCompleted: root.target.transform = [root.scale]
    // qmllint enable property

    PauseAnimation { duration: root.delay }
    NumberAnimation { target: root.scale; property: "yScale"; from: 0.3; to: 1; duration: root.duration / 2 }
    NumberAnimation { target: root.scale; property: "yScale"; from: 1; to: 0.3; duration: root.duration / 2 }
}
