pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// A small figure card: a caption and, 4 below, the figure.
Card {
    id: root

    property string label
    property string value

    pad: 12

    VtText {
        width: parent.width
        bottomPadding: 4
        text: root.label
        textStyle: Theme.type.caption
        color: Theme.color.textMute
    }
    VtText {
        objectName: "value"
        width: parent.width
        text: root.value
        font.pixelSize: 20
        font.weight: 700
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
    }
}
