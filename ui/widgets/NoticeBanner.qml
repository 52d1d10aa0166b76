pragma ComponentBehavior: Bound
import QtQuick
// The template: the Basic style adds nothing to a button but implicit sizes, which are set here.
import QtQuick.Templates as T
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
            // The "✕" drawn as two strokes, the size of the glyph at 16 px: the interface font has
            // no such glyph, and looking for one that does costs every start its fallback fonts.
            contentItem: Item {
                Repeater {
                    model: [45, -45]

                    Rectangle {
                        required property int modelData

                        anchors.centerIn: parent
                        width: 12
                        height: 1.5
                        radius: 0.75
                        rotation: modelData
                        antialiasing: true
                        color: Theme.color.textMute
                    }
                }
            }
            background: Item {
                FocusRing { shown: closeButton.visualFocus }
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }
}
