pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// An informational strip with an optional close control ("✕").
Rectangle {
    id: root

    property string text
    property bool closable: true
    signal close

    implicitHeight: row.implicitHeight + 20
    radius: Theme.radius.md
    color: Theme.color.emeraldSoft
    border.width: 1
    border.color: Theme.alpha(Theme.color.emerald, 0.2)
    Accessible.role: Accessible.StatusBar
    Accessible.name: text

    Row {
        id: row

        x: 12
        y: 10
        width: parent.width - 24
        spacing: 10

        VtText {
            width: row.width - (closeButton.visible ? closeButton.width + row.spacing : 0)
            text: root.text
            textStyle: Theme.type.small
        }
        T.AbstractButton {
            id: closeButton

            objectName: "bannerClose"
            visible: root.closable
            implicitWidth: 18
            implicitHeight: 18
            scale: pressed ? 0.97 : 1
            Accessible.role: Accessible.Button
            Accessible.name: "Закрыть"
            onClicked: root.close()
            contentItem: T.Label {
                text: "✕"
                color: Theme.color.textMute
                font.pixelSize: 16
                lineHeight: 1
                horizontalAlignment: Text.AlignHCenter
                Accessible.ignored: true
            }
            background: Item {
                FocusRing { shown: closeButton.visualFocus }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
