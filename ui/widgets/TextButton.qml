pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// A button drawn as text alone: no border, no background, in emerald, with the hand pointer.
T.AbstractButton {
    id: root

    property var textStyle: Theme.type.small

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: VtText {
        text: root.text
        textStyle: root.textStyle
        color: Theme.color.emerald
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
    background: Item {
        FocusRing { shown: root.visualFocus }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
