import QtQuick
import Vitrella.Ui

// 28 bars showing the instantaneous level: their height follows the level in dB (−55 … −6) with a
// wobble that runs once per frame, and their colour tells quiet, good and too loud apart.
Item {
    id: root

    property real rms: 0
    property real phase: 0

    readonly property real levelDb: rms > 0 ? 20 * Math.log10(rms) : -100
    readonly property real amplitude: 0.14 + 0.86 * Math.min(1, Math.max(0, (levelDb + 55) / 49))
    readonly property color barColor: levelDb > -6 ? "#b00020" : levelDb >= -24 ? "#207050" : "#c9a13b"

    function barHeight(index) {
        const wobble = 0.25 + 0.75 * Math.abs(Math.sin(0.5 * index + phase))
        const centre = 1 - Math.abs(index - 14) / 14
        return Math.max(5, amplitude * 80 * wobble * (0.45 + 0.55 * centre))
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
    onVisibleChanged: if (visible) phase = 0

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
