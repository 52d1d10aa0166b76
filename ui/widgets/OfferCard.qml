pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The card of an offer or a clip: poster, title, brand with badge, description, actions; it lifts
// on hover (vt-card). Presses in the actions and the top-right slot do not reach the card.
Item {
    id: root

    property string title
    property string brand
    property string seed
    property string thumbId
    property var resolveThumb: null
    property var releaseThumb: null
    property string description
    property string badge
    property int badgeTone: Badge.Tone.Disclosure
    property bool clickable: false
    property alias actions: actionsSlot.data
    property alias topRight: topRightSlot.data
    signal clicked

    readonly property bool hovered: hover.hovered

    // The content's own height, the free space of a stretched card not included.
    implicitHeight: Math.max(164, titleLabel.height + 4 + brandRow.height
                             + (descriptionLabel.visible ? descriptionLabel.height : 0) + actionsArea.height) + 32
    Accessible.role: clickable ? Accessible.Button : Accessible.Grouping
    Accessible.name: title
    // A screen reader presses the card as a pointer does.
    Accessible.onPressAction: if (root.clickable) root.clicked()

    transform: Translate {
        y: root.hovered ? -2 : 0

        Behavior on y {
            enabled: !Theme.reducedMotion
            NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
        }
    }

    // The hover shadow fades in over the resting one, as the card lifts.
    Shadow {
        layers: Theme.shadow.card
        radius: Theme.radius.lg
        opacity: 1 - hoverShadow.opacity
    }
    Shadow {
        id: hoverShadow

        layers: Theme.shadow.cardHover
        radius: Theme.radius.lg
        opacity: root.hovered ? 1 : 0

        Behavior on opacity {
            enabled: !Theme.reducedMotion
            NumberAnimation { duration: 180; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.lg
        color: Theme.color.surface
        border.width: 1
        border.color: Theme.color.border
    }
    HoverHandler {
        id: hover

        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    MouseArea {
        objectName: "cardArea"
        anchors.fill: parent
        enabled: root.clickable
        onClicked: root.clicked()
    }

    Row {
        x: 16
        y: 16
        width: root.width - 32
        spacing: 16

        PosterThumb {
            brand: root.brand
            seed: root.seed
            thumbId: root.thumbId
            resolveThumb: root.resolveThumb
            releaseThumb: root.releaseThumb
        }
        Column {
            id: column

            width: parent.width - 92 - 16
            // As high as the card, which its row may stretch beyond its own content.
            height: root.height - 32

            VtText {
                id: titleLabel

                width: column.width
                // Whole lines of the type's line height: the glyphs' own box is taller than h3's.
                height: lineCount * lineHeight
                text: root.title
                textStyle: Theme.type.h3
            }
            Item { width: 1; height: 4 }
            Row {
                id: brandRow

                spacing: 8

                VtText {
                    id: brandLabel

                    text: root.brand
                    textStyle: Theme.type.small
                    color: Theme.color.textSoft
                    wrapMode: Text.NoWrap
                    anchors.verticalCenter: parent.verticalCenter
                }
                Badge {
                    // One line within the card: a long disclosure is cut, never spills out.
                    width: Math.min(implicitWidth, column.width - brandLabel.width - 8)
                    visible: root.badge.length > 0
                    text: root.badge
                    tone: root.badgeTone
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            VtText {
                id: descriptionLabel

                objectName: "description"
                topPadding: 8
                width: column.width
                visible: root.description.length > 0
                text: root.description
                textStyle: Theme.type.small
                color: Theme.color.textSoft
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                // The free height, so the actions sit at the bottom.
                width: 1
                height: Math.max(0, column.height - actionsArea.height - y)
            }
            Item {
                id: actionsArea

                width: column.width
                height: actionsSlot.implicitHeight + 12

                // Presses on the actions stay there; the gap above them is the card's.
                MouseArea { anchors.fill: actionsSlot }
                Column {
                    id: actionsSlot

                    y: 12
                    width: parent.width
                }
            }
        }
    }
    // A focus scope, so that it knows when keyboard focus is inside it.
    FocusScope {
        id: kebab

        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 10
        width: topRightSlot.implicitWidth
        height: topRightSlot.implicitHeight
        opacity: root.hovered || kebab.activeFocus ? 1 : 0

        MouseArea { anchors.fill: parent } // presses here stay here
        Row {
            id: topRightSlot
        }

        Behavior on opacity {
            enabled: !Theme.reducedMotion
            NumberAnimation { duration: 150; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeCurve }
        }
    }
}
