pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The heading above a group of cards.
Item {
    id: root

    property alias text: caption.text

    implicitHeight: caption.implicitHeight + 28
    implicitWidth: caption.implicitWidth + 2

    VtText {
        id: caption

        x: 2
        y: 20
        width: root.width - 2
        textStyle: Theme.type.caption
        color: Theme.color.textMute
        Accessible.role: Accessible.Heading
    }
}
