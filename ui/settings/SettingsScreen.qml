pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The voice sample, the connected publishing accounts, the voice engine and this device.
Column {
    id: root

    required property AppRoot appRoot
    readonly property SettingsViewModel model: appRoot.createSettings(root)
    readonly property VoiceSampleDownload download: appRoot.createVoiceSampleDownload(root)
    // The VoiceSampleSaveDialog, made at the first export. Untyped: naming its type here would load
    // it, and the dialogs with it, with this screen.
    property var saveDialog: null

    objectName: "screen-settings"
    spacing: 0

    VtFadeUp { target: root }
    Component.onCompleted: root.model.load()

    VtText {
        objectName: "title"
        width: root.width
        text: "Настройки"
        textStyle: Theme.type.h1
        Accessible.role: Accessible.Heading
    }

    SectionCaption { width: root.width; text: "Голос" }
    Card {
        width: root.width
        pad: 14

        VtText {
            objectName: "voiceLine"
            width: parent.width
            text: root.model.voiceLine
            textStyle: Theme.type.small
            color: Theme.color.textSoft
        }
        Item { width: 1; height: 12 }
        Flow {
            width: parent.width
            spacing: 8

            Button {
                objectName: "rerecordButton"
                variant: Button.Variant.Ghost
                text: "Перезаписать"
                onClicked: root.model.rerecord()
            }
            Button {
                objectName: "downloadButton"
                variant: Button.Variant.Ghost
                text: "Скачать голос"
                enabled: root.model.hasSample
                onClicked: root.download.prepare()
            }
            Button {
                objectName: "wipeButton"
                variant: Button.Variant.Danger
                text: "Удалить"
                onClicked: root.model.wipe()
            }
        }
        Item { width: 1; height: 8; visible: downloadError.visible }
        AlertLine {
            id: downloadError

            objectName: "downloadError"
            width: parent.width
            text: root.download.error
        }
    }

    SectionCaption { width: root.width; text: "Подключённые аккаунты" }
    ConnectedAccountsPanel {
        width: root.width
        accounts: root.appRoot.createConnectedAccounts(root)
    }

    SectionCaption { width: root.width; text: "Озвучка" }
    Card {
        width: root.width
        pad: 14

        Item {
            width: parent.width
            height: Math.max(engineColumn.implicitHeight, enginePill.height)

            Column {
                id: engineColumn

                anchors.left: parent.left
                anchors.right: enginePill.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                VtText {
                    objectName: "engine"
                    width: parent.width
                    text: root.model.engine
                    font.weight: 600
                }
                VtText {
                    objectName: "engineMode"
                    width: parent.width
                    text: root.model.engineMode
                    textStyle: Theme.type.small
                    color: Theme.color.textSoft
                }
            }
            Rectangle {
                id: enginePill

                objectName: "enginePill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: pillLabel.implicitWidth + 20
                height: pillLabel.implicitHeight + 8
                radius: Math.min(Theme.radius.pill, height / 2)
                color: Theme.color.emeraldSoft
                Accessible.role: Accessible.StaticText
                Accessible.name: pillLabel.text

                VtText {
                    id: pillLabel

                    x: 10
                    y: 4
                    text: "включён"
                    textStyle: Theme.type.caption
                    color: Theme.color.emeraldDark
                    wrapMode: Text.NoWrap
                    Accessible.ignored: true
                }
            }
        }
    }

    SectionCaption { width: root.width; text: "Устройство" }
    Card {
        width: root.width
        pad: 14

        Button {
            objectName: "unpairButton"
            variant: Button.Variant.Ghost
            text: "Отвязать устройство"
            onClicked: root.model.unpair()
        }
        Item { width: 1; height: 10 }
        VtText {
            objectName: "version"
            width: parent.width
            text: "Версия 0.1.0"
            textStyle: Theme.type.small
            color: Theme.color.textMute
        }
    }

    // The save dialog is made at the first export: it brings in the platform's dialogs, which
    // nothing before needs. Made while that first request is being told, it is asked here; it
    // hears every later one itself.
    Connections {
        target: root.download
        enabled: root.saveDialog === null

        function onPlaceRequested(suggestedFile: url, folder: url) {
            root.saveDialog = Qt.createComponent(Qt.resolvedUrl("VoiceSampleSaveDialog.qml"))
                                .createObject(root, { "download": root.download })
            root.saveDialog.ask(suggestedFile, folder)
        }
    }
}
