pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// One line of text in a type-scale entry whose digits all take the widest digit's width, so a
// number counting down does not shift the words beside it. Assistive technology reads the whole
// text.
Row {
    id: root

    property string text
    property var textStyle: Theme.type.body
    property color color: Theme.color.text

    readonly property real digitWidth: {
        let widest = 0
        for (const digit of "0123456789")
            widest = Math.max(widest, metrics.advanceWidth(digit))
        return Math.ceil(widest)
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics

        font.family: Theme.font.family
        font.pixelSize: root.textStyle.size
        font.weight: root.textStyle.weight
    }

    Repeater {
        // Every digit on its own, the runs between them whole.
        model: root.text.match(/[0-9]|[^0-9]+/g) ?? []

        Text {
            required property string modelData
            readonly property bool digit: /^[0-9]$/.test(modelData)

            width: digit ? root.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: modelData
            textFormat: Text.PlainText
            color: root.color
            font.family: Theme.font.family
            font.pixelSize: root.textStyle.size
            font.weight: root.textStyle.weight
            font.letterSpacing: root.textStyle.spacing
            lineHeightMode: Text.FixedHeight
            lineHeight: Math.round(root.textStyle.size * root.textStyle.lineHeight)
            Accessible.ignored: true
        }
    }
}
