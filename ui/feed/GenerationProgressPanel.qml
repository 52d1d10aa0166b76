pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// Shown while a clip is generated. The request reports no progress, so the panel walks four
// stages on a 40-second budget from the moment it appeared: the time left, the voice wave while
// the voice is synthesised, the bar and the stage list. Each stage is announced once to assistive
// technology.
Card {
    id: root

    required property AppRoot appRoot
    readonly property GenerationProgress model: appRoot.createGenerationProgress(root)

    objectName: "generationPanel"
    pad: 16

    Item {
        width: parent.width
        height: body.implicitHeight
        implicitHeight: body.implicitHeight

        // The live region: no visible size and out of the flow. Qt has no polite live region
        // here, so its name changes once per stage and is read whole.
        Item {
            objectName: "generationLiveRegion"
            width: 1
            height: 1
            clip: true
            Accessible.role: Accessible.Notification
            Accessible.name: root.model.announcement
        }

        Column {
            id: body

            width: parent.width

            Item {
                width: body.width
                height: Math.max(title.implicitHeight, remaining.implicitHeight)

                VtText {
                    id: title

                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - remaining.width - 12)
                    text: "Создаём ролик вашим голосом"
                    textStyle: Theme.type.smallStrong
                }
                TabularText {
                    id: remaining

                    objectName: "generationHeaderRemaining"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.remainingText
                    textStyle: Theme.type.caption
                    color: Theme.color.textMute
                }
            }
            Item { width: 1; height: 12 }
            SynthesisWave {
                anchors.horizontalCenter: parent.horizontalCenter
                active: root.model.waveActive
            }
            Item { width: 1; height: 14 }
            T.ProgressBar {
                id: bar

                objectName: "generationProgressBar"
                width: body.width
                padding: 0
                from: 0
                to: 100
                value: root.model.percent
                Accessible.name: root.model.accessibleName

                background: Rectangle {
                    implicitHeight: 4
                    radius: Theme.radius.pill
                    color: Theme.color.border
                }
                contentItem: Item {
                    implicitHeight: 4
                    clip: true

                    Rectangle {
                        objectName: "generationProgressFill"
                        width: bar.visualPosition * parent.width
                        height: parent.height
                        radius: Theme.radius.pill
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.color.emerald }
                            GradientStop { position: 1; color: Theme.color.gold }
                        }

                        Behavior on width {
                            enabled: !Theme.reducedMotion
                            NumberAnimation {
                                duration: 400
                                easing.type: Easing.Bezier
                                easing.bezierCurve: Theme.standardCurve
                            }
                        }
                    }
                }
            }
            Item { width: 1; height: 14 }
            Column {
                width: body.width
                spacing: 8

                Repeater {
                    model: root.model.stages

                    Row {
                        id: stage

                        required property int index
                        required property string modelData
                        readonly property bool done: index < root.model.currentStage
                        readonly property bool active: index === root.model.currentStage

                        objectName: "stageRow" + index
                        spacing: 10
                        opacity: done || active ? 1 : 0.4

                        Behavior on opacity {
                            enabled: !Theme.reducedMotion
                            NumberAnimation {
                                duration: 200
                                easing.type: Easing.Bezier
                                easing.bezierCurve: Theme.easeCurve
                            }
                        }

                        StageMarker {
                            anchors.verticalCenter: parent.verticalCenter
                            done: stage.done
                            active: stage.active
                        }
                        VtText {
                            objectName: "stageLabel" + stage.index
                            anchors.verticalCenter: parent.verticalCenter
                            text: stage.modelData
                            textStyle: stage.active ? Theme.type.smallStrong : Theme.type.small
                            color: stage.done ? Theme.color.emeraldDark
                                 : stage.active ? Theme.color.text
                                 : Theme.color.textMute

                            Behavior on color {
                                enabled: !Theme.reducedMotion
                                ColorAnimation {
                                    duration: 200
                                    easing.type: Easing.Bezier
                                    easing.bezierCurve: Theme.easeCurve
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
