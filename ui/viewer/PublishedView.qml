pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// After publishing: a tick, "Опубликовано!", where the clip went and the posts' addresses.
Column {
    id: root

    required property ClipViewerViewModel model
    signal back

    objectName: "successView"
    topPadding: 30
    spacing: 0

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 72
        height: 72
        radius: 36
        color: Theme.color.emeraldSoft

        SvgIcon {
            anchors.centerIn: parent
            size: 38
            color: Theme.color.emerald
            strokeWidth: 2.4
            strokePath: "M20 6 L9 17 L4 12"
        }
    }
    Item { width: 1; height: 16 }
    VtText {
        objectName: "successTitle"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: "Опубликовано!"
        textStyle: Theme.type.h1
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 10 }
    VtText {
        objectName: "successText"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        text: root.model.successText
        color: Theme.color.textSoft
    }
    Item { width: 1; height: 18 }
    Card {
        width: root.width
        pad: 12

        Repeater {
            model: root.model.published

            Column {
                id: entry

                required property var modelData

                width: parent.width
                bottomPadding: 8

                VtText {
                    width: entry.width
                    bottomPadding: 2
                    text: entry.modelData.channel
                    textStyle: Theme.type.caption
                    color: Theme.color.textMute
                }
                TextEdit {
                    objectName: "permalink"
                    width: entry.width
                    text: entry.modelData.permalink
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    // An address breaks at any character.
                    wrapMode: TextEdit.WrapAnywhere
                    color: Theme.color.emerald
                    selectionColor: Theme.color.emeraldSoft
                    selectedTextColor: Theme.color.emeraldDark
                    font.family: Theme.font.family
                    font.pixelSize: Theme.type.small.size
                    Accessible.role: Accessible.StaticText
                    Accessible.name: entry.modelData.channel + ": " + text
                }
            }
        }
    }
    Item { width: 1; height: 18 }
    Button {
        objectName: "backToClips"
        width: root.width
        variant: Button.Variant.Ghost
        text: "Вернуться к роликам"
        onClicked: root.back()
    }
}
