pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// 28 bars showing the instantaneous level: their height follows the amplitude the view-model reads
// from the level, with a wobble that runs once per frame; their colour tells its band.
Item {
    id: root

    // VoiceOnboardingViewModel.LevelBand and meterAmplitude (0 … 1) of the live level.
    property int band: VoiceOnboardingViewModel.Quiet
    property real amplitude: 0
    property real phase: 0

    readonly property color barColor: root.band === VoiceOnboardingViewModel.Loud ? Theme.color.levelLoud
                                    : root.band === VoiceOnboardingViewModel.Good ? Theme.color.emerald
                                    : Theme.color.levelQuiet

    function barHeight(index: int): real {
        const wobble = 0.25 + 0.75 * Math.abs(Math.sin(0.5 * index + root.phase))
        const centre = 1 - Math.abs(index - 14) / 14
        return Math.max(5, root.amplitude * 80 * wobble * (0.45 + 0.55 * centre))
    }

    objectName: "levelMeter"
    implicitWidth: bars.width
    implicitHeight: 12 + 90 + 12
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Уровень громкости"

    FrameAnimation {
        running: root.visible
        onTriggered: root.phase += 0.18
    }
    onVisibleChanged: if (root.visible) root.phase = 0

    Row {
        id: bars

        anchors.centerIn: parent
        spacing: 3

        Repeater {
            model: 28

            Rectangle {
                required property int index

                objectName: "bar"
                width: 5
                height: root.barHeight(index)
                radius: 3
                color: root.barColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
