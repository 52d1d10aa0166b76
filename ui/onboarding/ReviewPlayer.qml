pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import QtMultimedia
import Vitrella.Ui

// Plays the take under review: play and pause, a seek bar and the times.
Rectangle {
    id: root

    // The view-model's QMediaPlayer. Untyped: QML knows that class by no name (its MediaPlayer is
    // a subclass the view-model's player is not).
    required property var player

    readonly property bool playing: root.player.playbackState === MediaPlayer.PlayingState

    function clock(ms: real): string {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        return Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0")
    }

    objectName: "reviewPlayer"
    implicitHeight: 48
    radius: Theme.radius.pill
    color: Theme.color.surfaceAlt
    border.width: 1
    border.color: Theme.color.border

    T.AbstractButton {
        id: playButton

        objectName: "playButton"
        x: 6
        width: 36
        height: 36
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.playing ? "Пауза" : "Воспроизвести"
        onClicked: root.playing ? root.player.pause() : root.player.play()

        background: Rectangle {
            radius: width / 2
            color: Theme.color.emerald

            FocusRing { shown: playButton.visualFocus; radius: parent.radius }
        }
        contentItem: Item {
            SvgIcon {
                anchors.centerIn: parent
                size: 16
                color: Theme.color.white
                fillPath: root.playing ? "M6 4 H10 V20 H6 Z M14 4 H18 V20 H14 Z" : "M7 4 L20 12 L7 20 Z"
            }
        }
    }
    T.Slider {
        id: seekBar

        objectName: "seekBar"
        anchors.left: playButton.right
        anchors.leftMargin: 10
        anchors.right: times.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: Math.max(1, root.player.duration)
        enabled: root.player.seekable
        Accessible.name: "Позиция воспроизведения"
        onMoved: root.player.setPosition(value)

        // A Binding element, not a plain binding: dragging the handle would break a plain one and
        // the bar would stop following the playback.
        Binding on value {
            when: !seekBar.pressed
            value: root.player.position
        }
    }
    VtText {
        id: times

        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        text: root.clock(root.player.position) + " / " + root.clock(root.player.duration)
        textStyle: Theme.type.small
        color: Theme.color.textSoft
        font.family: Theme.font.mono
        wrapMode: Text.NoWrap
    }
}
