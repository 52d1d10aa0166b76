pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The clip's details beside the player: title, brand, the disclosure badge, the post's caption,
// the channels, the approval and the publish button.
Column {
    id: root

    required property ClipViewerViewModel model

    spacing: 0

    VtText {
        objectName: "clipTitle"
        width: root.width
        text: root.model.title
        textStyle: Theme.type.h2
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 2 }
    VtText {
        objectName: "clipBrand"
        width: root.width
        text: root.model.brand
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
    Item { width: 1; height: 10 }
    Badge {
        objectName: "clipBadge"
        width: Math.min(implicitWidth, root.width)
        text: root.model.badge
        tone: Badge.Tone.Gold
    }
    Item { width: 1; height: 12 }
    Card {
        width: root.width
        pad: 12

        VtText {
            width: parent.width
            bottomPadding: 4
            text: "Подпись поста"
            textStyle: Theme.type.caption
            color: Theme.color.textMute
        }
        TextEdit {
            objectName: "caption"
            width: parent.width
            // Plain text: line breaks and runs of spaces stay as written; long lines wrap.
            textFormat: TextEdit.PlainText
            text: root.model.caption
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            color: Theme.color.text
            selectionColor: Theme.color.emeraldSoft
            selectedTextColor: Theme.color.text
            font.family: Theme.font.family
            font.pixelSize: Theme.type.small.size
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Item { width: 1; height: 18 }
    VtText {
        width: root.width
        bottomPadding: 6
        text: "Куда опубликовать (можно несколько)"
        textStyle: Theme.type.caption
        color: Theme.color.textMute
    }
    Column {
        width: Math.min(340, root.width)
        spacing: 8

        Repeater {
            model: [{ "key": "telegram", "label": "Telegram" }, { "key": "vk", "label": "ВКонтакте" }]

            CheckRow {
                id: toggle

                required property var modelData

                objectName: "channel-" + modelData.key
                width: parent.width
                text: modelData.label
                checked: root.model.channels.indexOf(modelData.key) >= 0
                onClicked: root.model.toggleChannel(modelData.key)
                topPadding: 11
                bottomPadding: 11
                leftPadding: 14
                rightPadding: 14
                accent: Theme.color.gold
                fill: checked ? Theme.color.navy : Theme.color.surfaceAlt
                edge: checked ? Theme.color.navy : Theme.color.border
                labelColor: checked ? Theme.color.gold : Theme.color.textSoft
                labelSize: 14
                labelWeight: 600
            }
        }
    }
    Item { width: 1; height: 16 }
    CheckRow {
        objectName: "approval"
        width: root.width
        text: "Я просмотрел(а) и одобряю этот ролик к публикации в свои аккаунты"
        checked: root.model.approved
        onClicked: root.model.approved = !root.model.approved
        padding: 12
        boxTop: 1
        accent: Theme.color.emerald
        fill: checked ? Theme.color.emeraldSoft : Theme.color.surfaceAlt
        edge: checked ? Theme.color.emerald : Theme.color.border
        edgeWidth: 1.5
        labelColor: Theme.color.text
    }
    Item { width: 1; height: 16 }
    Button {
        objectName: "publishButton"
        width: Math.max(260, implicitWidth)
        large: true
        text: root.model.publishLabel
        enabled: root.model.approved && root.model.channels.length > 0
        loading: root.model.busy
        onClicked: root.model.publish()
    }
    Item { width: 1; height: 10; visible: publishError.visible }
    AlertLine {
        id: publishError

        objectName: "publishError"
        width: root.width
        text: root.model.error
    }
}
