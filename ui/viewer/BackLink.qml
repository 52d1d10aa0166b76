pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The way back to the feed: a chevron and "К ленте" in emerald, pressed like a button.
T.AbstractButton {
    id: root

    // Hovered: brightened as every pressable is.
    readonly property color tint: hovered ? Theme.brighten(Theme.color.emerald) : Theme.color.emerald

    objectName: "backLink"
    text: "К ленте"
    padding: 0
    focusPolicy: Qt.StrongFocus
    scale: pressed ? 0.97 : 1
    hoverEnabled: enabled
    Accessible.role: Accessible.Link
    Accessible.name: text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Behavior on scale {
        enabled: !Theme.reducedMotion
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
    }

    contentItem: Row {
        spacing: 6

        SvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 18
            color: root.tint
            strokeWidth: 2.2
            strokePath: "M15 18 L9 12 L15 6"
        }
        VtText {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textStyle: Theme.type.smallStrong
            color: root.tint
            wrapMode: Text.NoWrap
            Accessible.ignored: true
        }
    }
    background: Item {
        FocusRing { shown: root.visualFocus }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
