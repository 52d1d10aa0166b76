pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// A pressable row with a 17 × 17 check box in an accent colour and a label: a press anywhere on
// the row toggles it. Its colours and paddings are its user's. The state is its user's too: every
// way of toggling (pointer, Space, Return, assistive) ends in clicked, and the user answers it.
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
    // clicked, not toggle(): toggle() would flip the box alone and leave the state unchanged.
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    hoverEnabled: enabled

    Behavior on scale {
        enabled: !Theme.reducedMotion
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
    }

    implicitWidth: leftPadding + implicitContentWidth + rightPadding
    implicitHeight: topPadding + Math.max(17, implicitContentHeight) + bottomPadding

    background: Rectangle {
        radius: Theme.radius.md
        // Hovered: brightened as every pressable is.
        color: root.hovered ? Theme.brighten(root.fill) : root.fill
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
            // The tick contrasts with the accent: dark on a light one (gold), white on a deep one.
            color: 0.2126 * root.accent.r + 0.7152 * root.accent.g + 0.0722 * root.accent.b > 0.5
                   ? Theme.color.navy : Theme.color.white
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
