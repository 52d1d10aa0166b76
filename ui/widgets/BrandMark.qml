pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The logo: a navy tile with five gold bars and, unless compact, "Vitrella" over "Промоутер".
Row {
    id: root

    property bool compact: false

    spacing: 10
    Accessible.role: Accessible.Graphic
    Accessible.name: "Vitrella Промоутер"

    Rectangle {
        width: 30
        height: 30
        radius: 9
        color: Theme.color.navy

        Row {
            anchors.centerIn: parent
            spacing: 2

            Repeater {
                model: [6, 11, 8, 13, 9]

                Rectangle {
                    required property int modelData

                    width: 2.4
                    height: modelData
                    radius: 2
                    color: Theme.color.gold
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
    Column {
        visible: !root.compact
        spacing: 2
        anchors.verticalCenter: parent.verticalCenter

        T.Label {
            text: "Vitrella"
            textFormat: Text.PlainText
            color: Theme.color.text
            font.family: Theme.font.family
            font.pixelSize: 15
            font.weight: 800
            font.letterSpacing: -0.3
            // Line height 1: a line as high as the font size, the glyphs centred on it.
            height: 15
            verticalAlignment: Text.AlignVCenter
        }
        T.Label {
            text: "Промоутер"
            textFormat: Text.PlainText
            color: Theme.color.textMute
            font.family: Theme.font.family
            font.pixelSize: 11
            height: 11
            verticalAlignment: Text.AlignVCenter
        }
    }
}
