pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The publishing accounts marked as connected on this computer, a row per channel; connecting
// one first shows the authorization message.
Card {
    id: root

    required property ConnectedAccounts accounts

    objectName: "connectedAccounts"
    pad: 14

    // A row per channel, kept while the flags change, so a pressed button keeps the focus.
    Repeater {
        model: root.accounts.channels.length

        Column {
            id: channel

            required property int index
            readonly property var modelData: root.accounts.channels[index]

            width: parent.width

            // A hairline with 10 above and below before every channel but the first.
            Item {
                visible: channel.index > 0
                width: parent.width
                height: 21

                Rectangle {
                    y: 10
                    width: parent.width
                    height: 1
                    color: Theme.color.border
                }
            }
            Item {
                width: parent.width
                height: Math.max(labels.implicitHeight, action.implicitHeight)

                Column {
                    id: labels

                    anchors.left: parent.left
                    anchors.right: action.left
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2

                    VtText {
                        width: parent.width
                        text: channel.modelData.label
                        font.weight: 600
                    }
                    VtText {
                        objectName: "state-" + channel.modelData.key
                        width: parent.width
                        text: channel.modelData.connected ? "Подключён" : "Не подключён"
                        textStyle: Theme.type.small
                        color: channel.modelData.connected ? Theme.color.emerald : Theme.color.textMute
                    }
                }
                Button {
                    id: action

                    objectName: "account-" + channel.modelData.key
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    variant: channel.modelData.connected ? Button.Variant.Ghost : Button.Variant.Primary
                    text: channel.modelData.connected ? "Отключить" : "Подключить"
                    Accessible.name: text + " " + channel.modelData.label
                    onClicked: channel.modelData.connected
                               ? root.accounts.disconnectChannel(channel.modelData.key)
                               : root.accounts.connectChannel(channel.modelData.key)
                }
            }
        }
    }
    Item { width: 1; height: 12 }
    VtText {
        width: parent.width
        text: "Авторизация в ваши аккаунты. Токены хранятся только на этом устройстве и не передаются на сервер."
        textStyle: Theme.type.small
        color: Theme.color.textMute
    }

    // One acknowledgement; however it is closed, the channel counts as connected afterwards.
    MessageBox {
        id: message

        objectName: "authorizationMessage"
        title: "Vitrella · Промоутер"
        text: root.accounts.prompt
        onAcknowledged: root.accounts.acknowledgePrompt()
    }
    Connections {
        target: root.accounts

        function onPromptChanged() {
            if (root.accounts.prompt.length > 0)
                message.open()
        }
    }
}
