pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The clips already made with the promoter's voice: open one, or delete it behind an undo toast.
Column {
    id: root

    required property AppRoot appRoot
    readonly property MyClipsViewModel model: appRoot.createClips(root)

    objectName: "screen-creatives"
    spacing: 0

    VtFadeUp { target: root }
    Component.onCompleted: root.model.load()

    VtText {
        objectName: "title"
        width: root.width
        text: "Готовые ролики"
        textStyle: Theme.type.h1
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 8 }
    VtText {
        width: root.width
        text: "Уже сформированные ролики с вашей озвучкой. Открываются мгновенно — без повторной генерации."
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
    Item { width: 1; height: 16; visible: root.model.failed }
    AlertLine {
        objectName: "clipsError"
        width: root.width
        visible: root.model.failed
        text: "Не удалось загрузить: " + root.model.error
    }
    Item { width: 1; height: 16; visible: deleteError.visible }
    AlertLine {
        id: deleteError

        objectName: "deleteError"
        width: root.width
        visible: root.model.deleteError.length > 0
        text: "Не удалось удалить ролик: " + root.model.deleteError
    }
    Item { width: 1; height: 18; visible: root.model.empty }
    Card {
        objectName: "emptyCard"
        visible: root.model.empty
        width: root.width
        pad: 20

        VtText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Пока нет готовых роликов."
            color: Theme.color.textSoft
        }
        Item { width: 1; height: 6 }
        VtText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Выберите оффер во вкладке «Ролики» и сделайте его своим голосом — он появится здесь."
            textStyle: Theme.type.small
            color: Theme.color.textMute
        }
    }
    Item { width: 1; height: 24 }

    ResponsiveGrid {
        objectName: "grid"
        width: root.width
        height: implicitHeight
        windowWidth: root.Window.width

        Repeater {
            model: root.model.loading ? 2 : 0

            Skeleton {
                objectName: "skeleton"
                implicitHeight: 196
            }
        }
        Repeater {
            objectName: "clips"
            model: root.model.clips

            OfferCard {
                id: card

                required property string jobId
                required title
                required brand
                required property string created
                required property string status
                required property int tone

                objectName: "clip-" + card.jobId
                seed: card.jobId
                thumbId: card.jobId
                resolveThumb: root.appRoot.posters.clipPoster
                releaseThumb: root.appRoot.posters.release
                description: card.created
                badge: card.status
                badgeTone: card.tone
                actions: Button {
                    objectName: "open"
                    width: parent ? parent.width : implicitWidth
                    variant: Button.Variant.Ghost
                    text: "Открыть"
                    onClicked: root.appRoot.openClip(card.jobId)
                }
                topRight: ClipActionMenu {
                    objectName: "menu"
                    onDeleteClip: root.model.remove(card.jobId)
                }
            }
        }
    }

    // A toast of its own for each deletion, so each gets its full time.
    Repeater {
        model: root.model.pending ? [root.model.pendingNumber] : []

        UndoToast {
            objectName: "undoToast"
            message: "Ролик удалён"
            duration: 5000
            onUndo: root.model.undo()
            onExpire: root.model.expire()
        }
    }
}
