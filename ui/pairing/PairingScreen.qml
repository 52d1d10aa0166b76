pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// Pairing: paste the code from the Telegram bot, store it, prove it, move on.
Column {
    id: root

    required property AppRoot appRoot
    readonly property PairingViewModel model: appRoot.createPairing(root)

    objectName: "screen-pairing"
    spacing: 0

    VtFadeUp { target: root }

    Column {
        width: root.width
        spacing: 0

        Rectangle {
            width: 72
            height: 72
            radius: 20
            color: Theme.color.navy
            anchors.horizontalCenter: parent.horizontalCenter

            Shadow { layers: Theme.shadow.md; radius: 20 }
            SvgIcon {
                anchors.centerIn: parent
                size: 34
                color: Theme.color.gold
                strokePath: "M9 2.5 H15 A3 3 0 0 1 18 5.5 V18.5 A3 3 0 0 1 15 21.5 H9 A3 3 0 0 1 6 18.5 V5.5 A3 3 0 0 1 9 2.5 Z M11 18.5 H13"
            }
        }
        Item { width: 1; height: Theme.space(5) }
        VtText {
            objectName: "title"
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            text: "Подключение устройства"
            textStyle: Theme.type.h1
            Accessible.role: Accessible.Heading
        }
        Item { width: 1; height: 10 }
        VtText {
            objectName: "lead"
            width: Math.min(320, root.width)
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: "Откройте Telegram-бота Vitrella, получите код привязки и вставьте его сюда."
            color: Theme.color.textSoft
        }
        Item { width: 1; height: Theme.space(6) }
        Card {
            width: root.width

            VtText {
                text: "Код привязки"
                textStyle: Theme.type.caption
                color: Theme.color.textMute
            }
            Item { width: 1; height: 6 }
            VtTextField {
                id: codeField

                objectName: "codeField"
                width: parent.width
                topPadding: 12
                bottomPadding: 12
                leftPadding: 14
                rightPadding: 14
                placeholderText: "Вставьте код из бота"
                font.family: Theme.font.mono
                font.pixelSize: 13
                // Two distinct bits, so their sum is their or. Summed, because the build compiles
                // a sum to native code but leaves an or to the interpreter, whose first look-up of
                // a Qt enum copies the whole Qt namespace's enums (about 3 ms of the start).
                inputMethodHints: Qt.ImhNoPredictiveText + Qt.ImhNoAutoUppercase
                error: root.model.error.length > 0
                text: root.model.code
                onTextEdited: root.model.code = text
                Accessible.name: "Код привязки"
                Accessible.description: placeholderText
            }
            Item { width: 1; height: 12 }
            Button {
                objectName: "connectButton"
                width: parent.width
                large: true
                full: true
                text: root.model.busy ? "Подключение…" : "Подключить"
                enabled: root.model.canSubmit
                onClicked: root.model.submit()
            }
            Item { width: 1; height: 10; visible: errorLine.visible }
            AlertLine {
                id: errorLine

                objectName: "errorLine"
                width: parent.width
                text: root.model.error
            }
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        topPadding: Theme.space(4)
        spacing: 8

        SvgIcon {
            size: 14
            color: Theme.color.textMute
            strokePath: "M6 11 H18 A2 2 0 0 1 20 13 V19 A2 2 0 0 1 18 21 H6 A2 2 0 0 1 4 19 V13 A2 2 0 0 1 6 11 Z M8 11 V7 A4 4 0 0 1 16 7 V11"
            anchors.verticalCenter: footerText.verticalCenter
        }
        VtText {
            id: footerText

            objectName: "footer"
            width: Math.min(implicitWidth, root.width - 22)
            text: "Код хранится только на вашем устройстве. На сервер уходит лишь его хэш."
            textStyle: Theme.type.small
            color: Theme.color.textMute
        }
    }
}
