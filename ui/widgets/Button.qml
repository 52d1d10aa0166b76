pragma ComponentBehavior: Bound
import QtQuick
// The template: the Basic style adds nothing to a button but implicit sizes, which are set here.
import QtQuick.Templates as T
import Vitrella.Ui

// The action button: variants primary, secondary, ghost and danger; sizes md and lg; inactive
// while disabled or loading (55 % opacity, no press or hover); vt-press when active.
T.AbstractButton {
    id: root

    enum Variant { Primary, Secondary, Ghost, Danger }

    property int variant: Button.Variant.Primary
    property bool large: false
    property bool full: false
    // Danger in full colour: red background, white label.
    property bool filled: false
    property bool loading: false
    property string tooltip: ""
    readonly property bool inactive: !enabled || loading

    readonly property color backgroundColor: variant === Button.Variant.Primary ? Theme.color.emerald
                                           : variant === Button.Variant.Secondary ? Theme.color.navy
                                           : variant === Button.Variant.Danger && filled ? Theme.color.danger
                                           : "transparent"
    readonly property color labelColor: variant === Button.Variant.Primary ? Theme.color.white
                                      : variant === Button.Variant.Secondary ? Theme.color.gold
                                      : variant === Button.Variant.Danger ? (filled ? Theme.color.white : Theme.color.danger)
                                      : Theme.color.text
    readonly property color borderColor: variant === Button.Variant.Ghost ? Theme.color.borderStrong
                                       : variant === Button.Variant.Danger ? Theme.color.danger
                                       : "transparent"

    implicitHeight: Math.max(large ? 44 : 40, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    topPadding: large ? 12 : 9
    bottomPadding: topPadding
    leftPadding: large ? 20 : 16
    rightPadding: leftPadding
    opacity: inactive ? 0.55 : 1
    hoverEnabled: !inactive
    focusPolicy: Qt.StrongFocus
    // A loading button takes no press even though it is enabled.
    down: pressed && !loading
    scale: down ? 0.97 : 1
    transformOrigin: Item.Center

    Behavior on scale {
        enabled: !Theme.reducedMotion
        NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
    }

    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tooltip

    T.ToolTip.visible: tooltip.length > 0 && hovered
    T.ToolTip.text: tooltip

    // Return and Enter press a focused button as Space does. Every key and assistive press goes
    // through activate(), so none reaches the action of an inactive button: a second press while
    // publishing must not publish twice.
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true;
            if (!event.isAutoRepeat)
                root.activate();
        } else if (event.key === Qt.Key_Space && root.inactive) {
            event.accepted = true;
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space && root.inactive)
            event.accepted = true;
    }
    Accessible.onPressAction: root.activate()

    function activate() {
        if (!root.inactive)
            root.clicked();
    }

    MouseArea {
        // The pointer shape, and the swallowing of presses while loading.
        anchors.fill: parent
        cursorShape: root.inactive ? Qt.ForbiddenCursor : Qt.PointingHandCursor
        acceptedButtons: root.loading ? Qt.AllButtons : Qt.NoButton
        enabled: root.loading || root.enabled
    }

    background: Rectangle {
        radius: Theme.radius.md
        color: root.hovered && !root.inactive && root.backgroundColor.a > 0
               ? Theme.brighten(root.backgroundColor) : root.backgroundColor
        border.width: root.variant === Button.Variant.Ghost || root.variant === Button.Variant.Danger ? 1 : 0
        border.color: root.borderColor

        Behavior on color {
            enabled: !Theme.reducedMotion
            ColorAnimation { duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeCurve }
        }
        Shadow {
            visible: root.variant === Button.Variant.Primary || root.variant === Button.Variant.Secondary
            layers: Theme.shadow.sm
            radius: Theme.radius.md
        }
        FocusRing {
            shown: root.visualFocus
            radius: Theme.radius.md
        }
    }

    contentItem: Item {
        // The row's size, reached without an id: an id would make Qt Quick build this content at
        // once rather than deferred.
        implicitWidth: children[0].implicitWidth
        // Line height 1: the content is as high as the font size (the label's own box is taller
        // by the font's leading, and stays centred on it).
        implicitHeight: Math.max(root.large ? 16 : 15, root.loading ? 15 : 0)

        Row {
            spacing: 8
            anchors.centerIn: parent

            Spinner {
                visible: root.loading
                anchors.verticalCenter: parent.verticalCenter
                arcColor: root.labelColor
            }
            T.Label {
                text: root.text
                textFormat: Text.PlainText
                color: root.labelColor
                font.family: Theme.font.family
                font.pixelSize: root.large ? 16 : 15
                font.weight: 600
                lineHeight: 1
                anchors.verticalCenter: parent.verticalCenter
                Accessible.ignored: true
            }
        }
    }
}
