pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// An error line under a control: small, in the danger colour, announced as an alert, and hidden
// while it has no text. A Label always reports itself as static text, so the alert wraps it.
Item {
    id: root

    property string text

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    visible: text.length > 0
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    VtText {
        id: label

        width: root.width
        text: root.text
        textStyle: Theme.type.small
        color: Theme.color.danger
        Accessible.ignored: true
    }
}
