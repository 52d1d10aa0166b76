pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The offer feed: the catalog as cards; a pick has the root voice a clip of the offer.
Column {
    id: root

    required property AppRoot appRoot
    readonly property FeedViewModel model: appRoot.createFeed(root)

    objectName: "screen-feed"
    spacing: 0

    VtFadeUp { target: root }
    Component.onCompleted: root.model.load()

    // The title and the count pill on one text baseline, at the two ends. The row is the title's
    // line box, and lower where the pill reaches below it.
    Item {
        width: root.width
        height: Math.max(title.lineHeight, countPill.visible ? countPill.y + countPill.height : 0)

        VtText {
            id: title

            objectName: "title"
            // h1's line box is lower than the font's own height; the glyphs sit in its middle,
            // the overflow shared above and below, not from its top down.
            y: Math.round((lineHeight - implicitHeight) / 2)
            text: "Ролики"
            textStyle: Theme.type.h1
            wrapMode: Text.NoWrap
            Accessible.role: Accessible.Heading
        }
        Rectangle {
            id: countPill

            objectName: "countPill"
            visible: root.model.countText.length > 0
            anchors.right: parent.right
            anchors.baseline: title.baseline
            baselineOffset: countLabel.y + countMetrics.ascent
            implicitWidth: countLabel.implicitWidth + 20 + 2
            implicitHeight: countLabel.implicitHeight + 6 + 2
            width: implicitWidth
            height: implicitHeight
            radius: height / 2
            color: Theme.color.surfaceAlt
            border.width: 1
            border.color: Theme.color.border
            Accessible.role: Accessible.StaticText
            Accessible.name: countLabel.text

            // Digits of equal width.
            TabularText {
                id: countLabel

                objectName: "countText"
                x: 11
                y: 4
                text: root.model.countText
                textStyle: Theme.type.caption
                color: Theme.color.textMute
                Accessible.ignored: true
            }
            FontMetrics {
                id: countMetrics

                font.family: Theme.font.family
                font.pixelSize: Theme.type.caption.size
                font.weight: Theme.type.caption.weight
            }
        }
    }
    Item { width: 1; height: 8 }
    VtText {
        objectName: "lead"
        width: root.width
        text: "Выберите оффер — мы озвучим обзор вашим голосом, вы одобрите и опубликуете."
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
    Item { width: 1; height: 24 }

    ResponsiveGrid {
        id: grid

        objectName: "grid"
        width: root.width
        height: implicitHeight
        windowWidth: root.Window.width

        Repeater {
            model: root.model.loading ? 4 : 0

            Skeleton {
                objectName: "skeleton"
                implicitHeight: 196
            }
        }
        Repeater {
            objectName: "offers"
            model: root.model.offers

            OfferCard {
                id: card

                required property string campaignId
                // The card's own title, brand and description, filled from the offer.
                required title
                required brand
                required description
                required property string disclosure

                objectName: "offer-" + card.campaignId
                seed: card.campaignId
                thumbId: card.campaignId
                resolveThumb: root.appRoot.posters.offerPoster
                releaseThumb: root.appRoot.posters.release
                badge: card.disclosure
                clickable: true
                onClicked: root.model.pick(card.campaignId)
                actions: Button {
                    objectName: "generate"
                    width: parent ? parent.width : implicitWidth
                    text: "Сделать своим голосом"
                    onClicked: root.model.pick(card.campaignId)
                }
            }
        }
    }

    Item {
        width: 1
        height: 16
        visible: root.model.failed || root.model.empty
    }
    // The message, a space, then the way back to a fresh start, on the next line when the
    // message fills this one.
    Flow {
        objectName: "feedErrorLine"
        visible: root.model.failed
        width: root.width
        spacing: space.advanceWidth

        AlertLine {
            objectName: "feedError"
            width: Math.min(implicitWidth, root.width)
            text: "Не удалось загрузить ленту: " + root.model.error
        }
        TextButton {
            id: retry

            objectName: "retry"
            text: "Повторить"
            onClicked: root.appRoot.restartInterface()
        }
        TextMetrics {
            id: space

            font.family: Theme.font.family
            font.pixelSize: Theme.type.small.size
            text: " "
        }
    }
    VtText {
        objectName: "emptyLine"
        visible: root.model.empty
        width: root.width
        text: "Пока нет доступных роликов. Новые офферы появляются регулярно."
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
}
