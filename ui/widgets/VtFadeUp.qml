pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// vt-screen: the screen's top container fades in while rising 8 px, once, in 0.24 s; at once under
// reduced motion.
ParallelAnimation {
    id: root

    required property Item target

    running: !Theme.reducedMotion
    NumberAnimation { target: root.target; property: "opacity"; from: 0; to: 1; duration: 240
                      easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
    NumberAnimation { target: root.translate; property: "y"; from: 8; to: 0; duration: 240
                      easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }

    property Translate translate: Translate { y: 0 }
    // qmllint disable property
    // A list property is assigned whole from JavaScript; qmllint takes it for read-only.
    Component.onCompleted: root.target.transform = [root.translate]
    // qmllint enable property
}
