pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// Text in one of the type-scale entries (Theme.type), readable by assistive technology. A plain
// Text, not a Label: Qt 6.4 gives a Label the static-text role whenever accessibility comes on,
// over a heading role set here.
Text {
    id: root

    // The type entry; not "scale", which every Item already has.
    property var textStyle: Theme.type.body

    // Plain unless a use says otherwise: most texts come from the platform, and styled text would
    // load the images its markup names, at whatever size it asks.
    textFormat: Text.PlainText
    color: Theme.color.text
    font.family: Theme.font.family
    font.pixelSize: root.textStyle.size
    font.weight: root.textStyle.weight
    font.letterSpacing: root.textStyle.spacing
    // Line heights are multiples of the font size, not of the font's own line spacing.
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(root.font.pixelSize * root.textStyle.lineHeight)
    wrapMode: Text.Wrap
    Accessible.name: root.text
}
