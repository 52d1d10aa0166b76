pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// The promoter's credits, a payout request of a typed amount, and the payouts so far.
Column {
    id: root

    required property AppRoot appRoot
    readonly property BalanceViewModel model: appRoot.createBalance(root)

    objectName: "screen-balance"
    spacing: 0

    VtFadeUp { target: root }
    Component.onCompleted: root.model.load()

    VtText {
        objectName: "title"
        width: root.width
        text: "Баланс"
        textStyle: Theme.type.h1
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 14 }
    // Navy to #12284a at 135°, no border.
    Item {
        id: balanceCard

        width: root.width
        height: balanceColumn.implicitHeight + 36

        Shadow { layers: Theme.shadow.card; radius: Theme.radius.lg }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    // 135°, as CSS draws it: through the centre towards the bottom-right, long
                    // enough that the corners get the end colours.
                    readonly property real reach: (root.width + balanceCard.height) / 4
                    x1: root.width / 2 - reach; y1: balanceCard.height / 2 - reach
                    x2: root.width / 2 + reach; y2: balanceCard.height / 2 + reach
                    GradientStop { position: 0; color: Theme.color.navy }
                    GradientStop { position: 1; color: "#12284a" }
                }
                PathSvg { path: Theme.roundedRectPath(root.width, balanceColumn.implicitHeight + 36, Theme.radius.lg) }
            }
        }
        Column {
            id: balanceColumn

            x: 18
            y: 18
            width: parent.width - 36

            VtText {
                width: parent.width
                bottomPadding: 4
                text: "Доступно к выводу"
                textStyle: Theme.type.caption
                color: Theme.alpha(Theme.color.white, 0.75)
            }
            VtText {
                objectName: "available"
                width: parent.width
                text: root.model.available
                font.pixelSize: 36
                font.weight: 800
                font.letterSpacing: -1
                color: Theme.color.gold
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
            }
        }
    }
    Item { width: 1; height: 10 }
    Row {
        width: root.width
        spacing: 10

        StatTile {
            objectName: "pendingTile"
            width: (root.width - 10) / 2
            label: "В ожидании"
            value: root.model.pending
        }
        StatTile {
            objectName: "lifetimeTile"
            width: (root.width - 10) / 2
            label: "Всего заработано"
            value: root.model.lifetime
        }
    }
    Item { width: 1; height: 8 }
    VtText {
        objectName: "note"
        width: root.width
        text: root.model.note
        textStyle: Theme.type.small
        color: Theme.color.textMute
    }
    Item { width: 1; height: 14 }
    Card {
        width: root.width
        pad: 12

        VtText {
            width: parent.width
            bottomPadding: 6
            text: "Вывод средств"
            textStyle: Theme.type.caption
            color: Theme.color.textMute
        }
        Row {
            width: parent.width
            spacing: 8

            VtTextField {
                id: amountField

                objectName: "amountField"
                width: parent.width - payButton.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 10
                bottomPadding: 10
                leftPadding: 12
                rightPadding: 12
                placeholderText: "Сумма"
                font.family: Theme.font.family
                font.pixelSize: 15
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                text: root.model.amount
                onTextEdited: root.model.amount = text
                readOnly: !root.model.amountEditable
                Accessible.name: "Сумма"
                Keys.onReturnPressed: root.model.requestPayout()
                Keys.onEnterPressed: root.model.requestPayout()
            }
            Button {
                id: payButton

                objectName: "payButton"
                text: "Вывести"
                loading: root.model.submitting
                onClicked: root.model.requestPayout()
            }
        }
        Item { width: 1; height: 8; visible: notice.visible }
        VtText {
            id: notice

            objectName: "notice"
            visible: text.length > 0
            width: parent.width
            text: root.model.notice
            textStyle: Theme.type.small
            color: Theme.color.emerald
        }
        Item { width: 1; height: 8; visible: error.visible }
        AlertLine {
            id: error

            objectName: "payoutError"
            width: parent.width
            text: root.model.error
        }
    }
    Item { width: 1; height: 14 }
    IncomeDisclaimer { width: root.width }
    Item { width: 1; height: 22 }
    VtText {
        width: root.width
        text: "История выплат"
        textStyle: Theme.type.h3
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 18 }
    VtText {
        objectName: "noPayouts"
        visible: root.model.loaded && root.model.payouts.length === 0
        width: root.width
        text: "Выплат пока нет."
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
    Column {
        width: root.width
        spacing: 8

        Repeater {
            model: root.model.payouts

            Card {
                id: payout

                required property var modelData

                objectName: "payout-" + modelData.id
                width: root.width
                pad: 12

                Item {
                    width: parent.width
                    height: Math.max(payoutAmount.implicitHeight, payoutStatus.implicitHeight)

                    VtText {
                        id: payoutAmount

                        anchors.verticalCenter: parent.verticalCenter
                        text: payout.modelData.amount
                        font.weight: 600
                        wrapMode: Text.NoWrap
                    }
                    VtText {
                        id: payoutStatus

                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: payout.modelData.status
                        textStyle: Theme.type.small
                        color: Theme.color.textSoft
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }
    }
}
