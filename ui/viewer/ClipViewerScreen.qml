pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// One generated clip: watch it, choose the channels, approve, publish; then the posts' addresses.
Item {
    id: root

    required property AppRoot appRoot
    readonly property ClipViewerViewModel model: appRoot.createViewer(root)
    // The player and the details side by side while both fit, else one above the other.
    readonly property bool sideBySide: width >= 260 + 28 + 320

    objectName: "screen-viewer"
    implicitHeight: (model.view === ClipViewerViewModel.Success ? success : form).implicitHeight

    VtFadeUp { target: root }
    Binding { target: root.model; property: "jobId"; value: root.appRoot.jobId }

    Column {
        id: form

        objectName: "formView"
        visible: root.model.view !== ClipViewerViewModel.Success
        width: root.width
        spacing: 0

        BackLink { onClicked: root.appRoot.back() }

        VtText {
            objectName: "noClip"
            visible: root.model.view === ClipViewerViewModel.NoClip
            topPadding: 16
            width: root.width
            text: "Ролик не выбран."
            color: Theme.color.textSoft
        }
        // The failed metadata stands where the clip would: 10 below the back link.
        Item {
            width: 1
            height: 10
            visible: metaError.visible
        }
        AlertLine {
            id: metaError

            objectName: "metaError"
            visible: root.model.view === ClipViewerViewModel.Form && root.model.metaError.length > 0
            width: root.width
            text: root.model.metaError
        }
        Item {
            width: 1
            height: 18
            visible: root.model.view === ClipViewerViewModel.Form && !metaError.visible
        }
        Skeleton {
            id: placeholder

            objectName: "playerSkeleton"
            visible: root.model.view === ClipViewerViewModel.Form && !root.model.hasMeta
                     && !metaError.visible
            width: 260
            height: Math.round(260 * 16 / 9)
            radius: 18
        }
        Item {
            width: 1
            height: 18
            visible: placeholder.visible
        }
        Item {
            objectName: "details"
            visible: root.model.view === ClipViewerViewModel.Form && root.model.hasMeta
            width: root.width
            height: root.sideBySide ? Math.max(player.height, details.implicitHeight)
                                    : player.height + 28 + details.implicitHeight

            // The player, loaded by its address: it brings in the media framework's QML types,
            // which the program does not load before its first screen.
            Loader {
                id: player

                Component.onCompleted: setSource(Qt.resolvedUrl("ClipPlayer.qml"),
                                                 { "player": root.model.player })
            }
            ClipDetails {
                id: details

                model: root.model
                x: root.sideBySide ? player.width + 28 : 0
                y: root.sideBySide ? 0 : player.height + 28
                width: root.sideBySide ? root.width - x : Math.max(320, root.width)
            }
        }
        // A video that could not be fetched is told under the player; the details stay usable.
        Item {
            width: 1
            height: 10
            visible: videoError.visible
        }
        AlertLine {
            id: videoError

            objectName: "videoError"
            visible: root.model.view === ClipViewerViewModel.Form && root.model.videoError.length > 0
            width: root.width
            text: "Не удалось загрузить видео: " + root.model.videoError
        }
    }

    PublishedView {
        id: success

        visible: root.model.view === ClipViewerViewModel.Success
        width: root.width
        model: root.model
        onBack: root.appRoot.back()
    }
}
