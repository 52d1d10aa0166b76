pragma ComponentBehavior: Bound
import QtQuick
// The template: the Basic style's field adds a placeholder and a background, which this sets.
import QtQuick.Templates as T
import Vitrella.Ui

// A one-line text field: surfaceAlt on a 1-pixel border, in danger while `error` holds, the field
// halo (3 px of emerald at 18 %) while it has the focus, the placeholder in textMute and the usual
// edit menu. The screen sets the paddings, the font and what the text means.
T.TextField {
    id: root

    property bool error: false

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)

    color: Theme.color.text
    placeholderTextColor: Theme.color.textMute
    selectionColor: palette.highlight
    selectedTextColor: palette.highlightedText
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.role: Accessible.EditableText

    TextEditMenu { field: root }

    Text {
        id: placeholder

        x: root.leftPadding
        y: root.topPadding
        width: root.width - (root.leftPadding + root.rightPadding)
        height: root.height - (root.topPadding + root.bottomPadding)
        text: root.placeholderText
        textFormat: Text.PlainText
        font: root.font
        color: root.placeholderTextColor
        verticalAlignment: root.verticalAlignment
        elide: Text.ElideRight
        renderType: root.renderType
        visible: !root.length && !root.preeditText
                 && (!root.activeFocus || root.horizontalAlignment !== Qt.AlignHCenter)
    }

    background: Rectangle {
        radius: Theme.radius.md
        color: Theme.color.surfaceAlt
        border.width: 1
        border.color: root.error ? Theme.color.danger : Theme.color.borderStrong

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 3
            border.color: Theme.alpha(Theme.color.emerald, 0.18)
            visible: root.activeFocus
        }
    }
}
