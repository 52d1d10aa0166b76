pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The tabbed layout's left column: brand, the four tabs, and the demo-mode footer.
Rectangle {
    id: root

    required property int activeScreen
    signal select(int screen)

    // A rounded rectangle as an SVG path, for the tab icons.
    function roundedRect(x1: real, y1: real, x2: real, y2: real, r: real): string {
        return `M${x1 + r} ${y1} H${x2 - r} A${r} ${r} 0 0 1 ${x2} ${y1 + r} V${y2 - r} `
             + `A${r} ${r} 0 0 1 ${x2 - r} ${y2} H${x1 + r} A${r} ${r} 0 0 1 ${x1} ${y2 - r} `
             + `V${y1 + r} A${r} ${r} 0 0 1 ${x1 + r} ${y1} Z`
    }
    function circle(cx: real, cy: real, r: real): string {
        return `M${cx - r} ${cy} A${r} ${r} 0 1 0 ${cx + r} ${cy} A${r} ${r} 0 1 0 ${cx - r} ${cy} Z`
    }

    readonly property var tabs: [
        { "key": AppRoot.Feed, "label": "Ролики",
          "stroke": roundedRect(3, 4, 21, 20, 3), "fill": "M10 9 L15 12 L10 15 Z", "knob": "" },
        { "key": AppRoot.Creatives, "label": "Мои ролики",
          "stroke": roundedRect(3, 4, 21, 20, 3) + " M8.5 12 L10.7 14.2 L15.5 9.5", "fill": "", "knob": "" },
        { "key": AppRoot.Balance, "label": "Баланс",
          "stroke": roundedRect(3, 6, 21, 19, 2.5) + " M3 10 H21", "fill": circle(16.5, 14.2, 1.2), "knob": "" },
        { "key": AppRoot.Settings, "label": "Настройки",
          "stroke": "M4 8 H20 M4 16 H20", "fill": "", "knob": circle(9, 8, 2.6) + " " + circle(15, 16, 2.6) }
    ]

    implicitWidth: 232
    width: 232
    color: Theme.color.surfaceAlt
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Разделы"

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.color.border
    }

    BrandMark {
        id: brand

        x: 12 + 10
        y: 38
    }

    Column {
        id: tabsColumn

        x: 12
        y: brand.y + brand.height + 16
        width: parent.width - 24
        spacing: 2

        Repeater {
            model: root.tabs

            T.TabButton {
                id: tab

                required property var modelData
                readonly property bool active: root.activeScreen === modelData.key
                readonly property color tint: active ? Theme.color.text : Theme.color.textSoft

                objectName: "tab-" + modelData.key
                // A tab button for its accessible role (a page tab): Qt 6.4 gives a control the
                // role of its type whenever accessibility comes on, over the one set here. The
                // root's screen, not a checked state, tells which tab is active.
                checkable: false
                width: tabsColumn.width
                implicitHeight: Math.max(40, contentItem.implicitHeight + 20)
                leftPadding: 12
                rightPadding: 12
                scale: pressed ? 0.97 : 1
                hoverEnabled: true
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.selected: active
                onClicked: root.select(modelData.key)

                Behavior on scale {
                    enabled: !Theme.reducedMotion
                    NumberAnimation { duration: 120; easing.type: Easing.Bezier; easing.bezierCurve: Theme.standardCurve }
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }

                background: Rectangle {
                    radius: 9
                    color: tab.active ? Theme.alpha(Theme.color.navy, 0.06)
                                      : tab.hovered ? Theme.alpha(Theme.color.navy, 0.03)
                                      : "transparent"

                    // The gold bar along the left inner edge, cut by the tab's rounded corners.
                    Item {
                        visible: tab.active
                        width: 3
                        height: parent.height
                        clip: true

                        Rectangle {
                            width: tab.width
                            height: parent.height
                            radius: 9
                            color: Theme.color.gold
                        }
                    }
                    FocusRing {
                        shown: tab.visualFocus
                    }
                }
                contentItem: Row {
                    spacing: 11

                    SvgIcon {
                        size: 19
                        color: tab.tint
                        strokePath: tab.modelData.stroke
                        fillPath: tab.modelData.fill
                        knobPath: tab.modelData.knob
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    T.Label {
                        text: tab.modelData.label
                        textFormat: Text.PlainText
                        color: tab.tint
                        font.family: Theme.font.family
                        font.pixelSize: 14
                        font.weight: tab.active ? 600 : 500
                        anchors.verticalCenter: parent.verticalCenter
                        Accessible.ignored: true
                    }
                }
            }
        }
    }

    VtText {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12 + 8
        x: 12 + 12
        width: parent.width - 48
        text: "Демо-режим · локально"
        textStyle: Theme.type.caption
        color: Theme.color.textMute
    }
}
