pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import QtMultimedia
import Vitrella.Ui

// The clip: 260 wide at 9 : 16, the picture filling and cropped, on black with rounded corners and
// a large shadow; play and pause, a seek bar, the times and mute below the picture. Space plays and
// pauses while it has the keyboard.
Item {
    id: root

    // The view-model's QMediaPlayer (untyped: QML knows that class by no name).
    required property var player

    readonly property bool playing: root.player.playbackState === MediaPlayer.PlayingState

    function clock(ms: real): string {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0")
    }
    function togglePlay() {
        if (root.playing)
            root.player.pause()
        else
            root.player.play()
    }

    objectName: "clipPlayer"
    width: 260
    height: Math.round(260 * 16 / 9)
    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    Accessible.name: "Ролик"
    Keys.onSpacePressed: event => { if (!event.isAutoRepeat) root.togglePlay() }
    Component.onCompleted: root.player.videoOutput = video
    // The media framework keeps handing frames to the output it was given: one destroyed under a
    // player that still has a source is written to after it has gone.
    Component.onDestruction: {
        if (root.player)
            root.player.videoOutput = null
    }

    Shadow { layers: Theme.shadow.lg; radius: 18 }
    Item {
        id: frame

        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: RoundedMask { radius: 18 }

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: Theme.color.black
        }
        VideoOutput {
            id: video

            objectName: "video"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectCrop
        }
        MouseArea {
            anchors.fill: parent
            onClicked: { root.forceActiveFocus(); root.togglePlay() }
        }
        // The controls on a dark band at the bottom of the picture.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 48
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.alpha(Theme.color.black, 0.65) }
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 6

                PlayerButton {
                    objectName: "playButton"
                    name: root.playing ? "Пауза" : "Воспроизвести"
                    fill: root.playing ? "M6 4 H10 V20 H6 Z M14 4 H18 V20 H14 Z" : "M7 4 L20 12 L7 20 Z"
                    onClicked: root.togglePlay()
                }
                T.Slider {
                    id: seekBar

                    objectName: "seekBar"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 2 * 32 - times.width - 3 * parent.spacing
                    from: 0
                    to: Math.max(1, root.player.duration)
                    enabled: root.player.seekable
                    focusPolicy: Qt.StrongFocus
                    Accessible.name: "Позиция воспроизведения"
                    onMoved: root.player.setPosition(value)

                    // A Binding element: dragging would break a plain binding for good.
                    Binding on value {
                        when: !seekBar.pressed
                        value: root.player.position
                    }
                    background: Rectangle {
                        x: seekBar.leftPadding
                        y: seekBar.topPadding + (seekBar.availableHeight - height) / 2
                        width: seekBar.availableWidth
                        height: 3
                        radius: 1.5
                        color: Theme.alpha(Theme.color.white, 0.35)

                        Rectangle {
                            width: seekBar.visualPosition * parent.width
                            height: parent.height
                            radius: parent.radius
                            color: Theme.color.white
                        }
                        FocusRing { shown: seekBar.visualFocus }
                    }
                    handle: Rectangle {
                        x: seekBar.leftPadding + seekBar.visualPosition * (seekBar.availableWidth - width)
                        y: seekBar.topPadding + (seekBar.availableHeight - height) / 2
                        width: 10
                        height: 10
                        radius: 5
                        color: Theme.color.white
                    }
                }
                VtText {
                    id: times

                    objectName: "times"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.clock(root.player.position) + " / " + root.clock(root.player.duration)
                    textStyle: Theme.type.fine
                    color: Theme.color.white
                    wrapMode: Text.NoWrap
                }
                PlayerButton {
                    objectName: "muteButton"
                    readonly property bool muted: root.player.audioOutput ? root.player.audioOutput.muted : false
                    name: muted ? "Включить звук" : "Выключить звук"
                    fill: "M4 9 H8 L13 5 V19 L8 15 H4 Z"
                    stroke: muted ? "M16 9 L21 15 M21 9 L16 15" : "M16 8.5 A5 5 0 0 1 16 15.5"
                    onClicked: if (root.player.audioOutput) root.player.audioOutput.muted = !muted
                }
            }
        }
    }

    component PlayerButton: T.AbstractButton {
        id: control

        required property string name
        property string fill
        property string stroke

        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: name
        Keys.onReturnPressed: control.clicked()
        Keys.onEnterPressed: control.clicked()

        background: Item { FocusRing { shown: control.visualFocus } }
        contentItem: Item {
            SvgIcon {
                anchors.centerIn: parent
                size: 18
                color: Theme.color.white
                fillPath: control.fill
                strokePath: control.stroke
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
