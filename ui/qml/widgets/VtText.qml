import QtQuick
import QtQuick.Controls.Basic
import Vitrella.Ui

// Text in one of the type-scale entries (Theme.type), readable by assistive technology.
Label {
    id: root

    property var scale: Theme.type.body

    color: Theme.color.text
    font.family: Theme.font.family
    font.pixelSize: scale.size
    font.weight: scale.weight
    font.letterSpacing: scale.spacing
    // Line heights are multiples of the font size, not of the font's own line spacing.
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(font.pixelSize * scale.lineHeight)
    wrapMode: Text.Wrap
    Accessible.name: text
}
