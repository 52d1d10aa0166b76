pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import QtQuick.Templates as Templates
import Vitrella.Ui

// A modal message with one acknowledgement, centred in the window: the rest of the window takes
// no input while it shows. `acknowledged` follows however it is closed (the button, Escape).
T.Dialog {
    id: root

    property string text
    signal acknowledged

    parent: Templates.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 20
    topPadding: 18
    onClosed: root.acknowledged()

    Templates.Overlay.modal: Rectangle { color: Theme.alpha(Theme.color.navy, 0.35) }
    background: Item {
        Shadow { layers: Theme.shadow.lg; radius: Theme.radius.lg }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.lg
            color: Theme.color.surface
            border.width: 1
            border.color: Theme.color.border
        }
    }
    header: null
    contentItem: Column {
        spacing: 16

        VtText {
            objectName: "messageTitle"
            width: root.availableWidth
            text: root.title
            textStyle: Theme.type.h3
            Accessible.ignored: true
        }
        VtText {
            objectName: "messageText"
            width: root.availableWidth
            text: root.text
        }
        Button {
            objectName: "messageOk"
            focus: true // the key focus when the box opens: Return or Space acknowledges
            anchors.right: parent.right
            text: "OK"
            onClicked: root.close()
        }
    }
}
