pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// A one-line pill label in one of four tones.
Rectangle {
    id: root

    enum Tone { Gold, Emerald, Neutral, Disclosure }

    property int tone: Badge.Tone.Gold
    property alias text: label.text

    // Padding 3 and 9 inside a 1 px border.
    implicitWidth: label.implicitWidth + 18 + 2
    implicitHeight: label.implicitHeight + 6 + 2
    radius: height / 2
    color: [Theme.color.goldSoft, Theme.color.emeraldSoft, Theme.color.surfaceAlt, Theme.color.surfaceAlt][tone]
    border.width: 1
    border.color: [Theme.color.gold, Theme.color.emerald, Theme.color.border, Theme.color.borderStrong][tone]
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    T.Label {
        id: label

        anchors.centerIn: parent
        // Cut with an ellipsis when its user gives it less than its text needs.
        width: Math.min(implicitWidth, root.width - 20)
        elide: Text.ElideRight
        textFormat: Text.PlainText
        color: [Theme.color.warn, Theme.color.emeraldDark, Theme.color.textSoft, Theme.color.textMute][root.tone]
        font.family: Theme.font.family
        font.pixelSize: Theme.type.caption.size
        font.weight: Theme.type.caption.weight
        lineHeightMode: Text.FixedHeight
        // In whole pixels, as every text's: the pill's hairlines stay sharp.
        lineHeight: Math.round(Theme.type.caption.size * Theme.type.caption.lineHeight)
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.NoWrap
        Accessible.ignored: true
    }
}
