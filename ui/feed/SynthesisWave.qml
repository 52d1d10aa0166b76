pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// Five emerald bars that rise and fall one after another while the voice is synthesised; dimmed
// and still otherwise. Decoration only, hidden from assistive technology.
Row {
    id: root

    property bool active: false

    objectName: "synthesisWave"
    height: 28
    spacing: 4
    opacity: active ? 1 : 0.4
    Accessible.ignored: true

    Repeater {
        model: [0.4, 0.7, 1, 0.7, 0.4]

        Rectangle {
            id: bar

            required property int index
            required property real modelData

            objectName: "bar"
            y: (root.height - height) / 2
            width: 4
            height: 28 * modelData
            radius: 2
            color: Theme.color.emerald

            VtWave {
                objectName: "wave"
                target: bar
                active: root.active
                duration: 1100
                delay: bar.index * 120
            }
        }
    }
}
