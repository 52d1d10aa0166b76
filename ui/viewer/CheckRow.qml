pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// A pressable row with a 17 × 17 check box in an accent colour and a label: a press anywhere on
// the row toggles it. Its colours and paddings are its user's.
T.AbstractButton {
    id: root

    property color accent: Theme.color.emerald
    property color fill: Theme.color.surfaceAlt
    property color edge: Theme.color.border
    property real edgeWidth: 1
    property color labelColor: Theme.color.text
    property var textStyle: Theme.type.small
    property int labelWeight: textStyle.weight
    property real labelSize: textStyle.size
    // The box's offset from the row's top padding; centred on the label when negative.
    property real boxTop: -1

    checkable: true
    spacing: 10
    focusPolicy: Qt.StrongFocus
    scale: pressed ? 0.97 : 1
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked
    Keys.onReturnPressed: root.toggle()
    Keys.onEnterPressed: root.toggle()

    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: topPadding + Math.max(17, implicitContentHeight) + bottomPadding

    background: Rectangle {
        radius: Theme.radius.md
        color: root.fill
        border.width: root.edgeWidth
        border.color: root.edge

        Behavior on color {
            enabled: !Theme.reducedMotion
            ColorAnimation { duration: Theme.transition.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
        }
        Behavior on border.color {
            enabled: !Theme.reducedMotion
            ColorAnimation { duration: Theme.transition.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
        }
        FocusRing { shown: root.visualFocus }
    }
    indicator: Rectangle {
        x: root.leftPadding
        y: root.boxTop >= 0 ? root.topPadding + root.boxTop : root.topPadding + (root.availableHeight - height) / 2
        width: 17
        height: 17
        radius: 3
        color: root.checked ? root.accent : Theme.color.surface
        border.width: 1
        border.color: root.checked ? root.accent : Theme.color.borderStrong

        SvgIcon {
            anchors.centerIn: parent
            size: 13
            color: Theme.color.white
            strokeWidth: 3
            visible: root.checked
            strokePath: "M5 12.5 L10 17 L19 7"
        }
    }
    contentItem: VtText {
        // The box sits in this text's left padding.
        leftPadding: 17 + root.spacing
        text: root.text
        textStyle: root.textStyle
        font.pixelSize: root.labelSize
        font.weight: root.labelWeight
        color: root.labelColor
        Accessible.ignored: true

        Behavior on color {
            enabled: !Theme.reducedMotion
            ColorAnimation { duration: Theme.transition.duration; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
