pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// Voice onboarding: consents, one take with a live level meter, review against the quality rules,
// save. The screen is left only by saving.
Column {
    id: root

    required property AppRoot appRoot
    readonly property VoiceOnboardingViewModel model: appRoot.createOnboarding(root)
    readonly property string instructions: "Сначала прочитайте вслух фразу-согласие, затем выразительно прочитайте текст ниже — он специально с разными эмоциями (радость, удивление, призыв), чтобы голос-копия звучал живо, а не монотонно. Читайте не торопясь, как другу: где восклицание — с чувством, где вопрос — с вопросительной интонацией. Нужно 30–60 секунд непрерывной речи, в тихой комнате, микрофон в 20–30 см."

    objectName: "screen-onboarding"
    spacing: 0

    VtFadeUp { target: root }

    // The frame step: one level reading per display frame while the take runs.
    FrameAnimation {
        running: root.model.stepping
        onTriggered: root.model.frameStep()
    }

    VtText {
        objectName: "title"
        width: root.width
        text: "Запись голоса"
        textStyle: Theme.type.h1
        Accessible.role: Accessible.Heading
    }
    Item { width: 1; height: 6 }
    VtText {
        width: root.width
        text: "Ваши ролики озвучиваются вашим голосом. Запишите образец один раз — он хранится только на этом устройстве."
        textStyle: Theme.type.small
        color: Theme.color.textSoft
    }
    Item { width: 1; height: 14 }

    // Intro: privacy, consents, what to read, the start button.
    Column {
        objectName: "introView"
        width: root.width
        visible: root.model.phase === VoiceOnboardingViewModel.Intro

        PrivacyNote { width: parent.width }
        Item { width: 1; height: 12 }
        ConsentChecklist { width: parent.width; model: root.model }
        Item { width: 1; height: 12 }
        Card {
            width: parent.width
            pad: 14

            VtText {
                width: parent.width
                text: "ЧТО ЗАПИСАТЬ"
                textStyle: Theme.type.caption
                color: Theme.color.textMute
            }
            Item { width: 1; height: 6 }
            VtText {
                width: parent.width
                text: root.instructions
                textStyle: Theme.type.small
                color: Theme.color.textSoft
            }
            Item { width: 1; height: 10 }
            VtText {
                width: parent.width
                text: "1) " + root.model.consentPhrase
                textStyle: Theme.type.small
                font.italic: true
            }
            Item { width: 1; height: 8 }
            VtText {
                width: parent.width
                text: "2) Затем выразительно прочитайте:"
                textStyle: Theme.type.smallStrong
            }
            Item { width: 1; height: 4 }
            VtText {
                width: parent.width
                text: root.model.readingText
            }
        }
        Item { width: 1; height: 14 }
        Item {
            // Disabled buttons take no hover, so the hint is shown from around the button.
            width: parent.width
            height: startButton.height

            HoverHandler { id: startHover }
            Button {
                id: startButton

                objectName: "startButton"
                width: parent.width
                large: true
                full: true
                text: "Разрешить микрофон и записать"
                enabled: root.model.consentsComplete
                tooltip: enabled ? "" : "Отметьте все согласия выше"
                onClicked: root.model.start()
            }
            T.ToolTip {
                visible: startHover.hovered && startButton.tooltip.length > 0
                text: startButton.tooltip
            }
        }
        Item { width: 1; height: 10; visible: startError.visible }
        AlertLine {
            id: startError

            objectName: "errorLine"
            width: parent.width
            text: root.model.error
        }
    }

    // Recording: the counter, the meter, the text to read, the stop button.
    Column {
        objectName: "recordingView"
        width: root.width
        visible: root.model.phase === VoiceOnboardingViewModel.Recording

        Row {
            anchors.horizontalCenter: parent.horizontalCenter

            VtText {
                id: counter

                objectName: "counter"
                text: Math.floor(root.model.elapsed)
                textStyle: Theme.type.counter
                wrapMode: Text.NoWrap
                Accessible.name: text + " с"
            }
            VtText {
                text: "с"
                textStyle: Theme.type.counterUnit
                wrapMode: Text.NoWrap
                anchors.baseline: counter.baseline
                Accessible.ignored: true
            }
        }
        VtText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "цель 30–60 секунд"
            textStyle: Theme.type.small
            color: Theme.color.textMute
            wrapMode: Text.NoWrap
        }
        LevelMeter {
            anchors.horizontalCenter: parent.horizontalCenter
            band: root.model.levelBand
            amplitude: root.model.meterAmplitude
        }
        Item { width: 1; height: 8 }
        Card {
            width: parent.width
            pad: 14

            VtText {
                width: parent.width
                text: root.model.consentPhrase
                textStyle: Theme.type.small
                color: Theme.color.textSoft
                font.italic: true
            }
            Item { width: 1; height: 8 }
            VtText {
                width: parent.width
                text: root.model.readingText
                textStyle: Theme.type.reading
            }
        }
        Item { width: 1; height: 10; visible: keepReading.visible }
        VtText {
            id: keepReading

            objectName: "keepReading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: root.model.belowMinimum
            text: "Читайте дальше — нужно минимум 20 секунд. Не торопитесь, с интонацией."
            textStyle: Theme.type.small
            color: Theme.color.warn
        }
        Item { width: 1; height: 14 }
        Button {
            objectName: "stopButton"
            width: parent.width
            large: true
            full: true
            variant: Button.Variant.Danger
            filled: true
            text: "⏹ Остановить"
            onClicked: root.model.stop()
        }
    }

    // Review: the player, the judgement of the take, re-record or save.
    Column {
        objectName: "reviewView"
        width: root.width
        visible: root.model.phase === VoiceOnboardingViewModel.Review

        // Made when the review first shows: it brings in the media framework's QML types, which
        // nothing before needs.
        Loader {
            width: parent.width
            active: parent.visible
            Component.onCompleted: setSource(Qt.resolvedUrl("ReviewPlayer.qml"), { "player": root.model.player })
        }
        Item { width: 1; height: 12 }
        Card {
            width: parent.width
            pad: 12

            VtText {
                objectName: "reviewLine"
                width: parent.width
                // The program's own fixed markup around the take's length and level, both whole numbers.
                textFormat: Text.StyledText
                text: "Длительность: <b>" + root.model.reviewSeconds + " с</b> · уровень: "
                      + root.model.reviewLevelDb + " дБ"
                Accessible.name: text.replace(/<[^>]+>/g, "")
            }
            Repeater {
                model: root.model.reasons

                Column {
                    id: reason

                    required property string modelData

                    width: parent.width
                    Item { width: 1; height: 6 }
                    VtText {
                        objectName: "reason"
                        width: parent.width
                        text: "⚠ " + reason.modelData
                        textStyle: Theme.type.small
                        color: Theme.color.danger
                    }
                }
            }
            Repeater {
                model: root.model.warnings

                Column {
                    id: warning

                    required property string modelData

                    width: parent.width
                    Item { width: 1; height: 6 }
                    VtText {
                        objectName: "warning"
                        width: parent.width
                        text: "• " + warning.modelData
                        textStyle: Theme.type.small
                        color: Theme.color.warn
                    }
                }
            }
        }
        Item { width: 1; height: 14 }
        Row {
            width: parent.width
            spacing: 8

            Button {
                objectName: "rerecordButton"
                width: (parent.width - 8) / 2
                variant: Button.Variant.Ghost
                text: "Перезаписать"
                onClicked: root.model.rerecord()
            }
            Button {
                objectName: "saveButton"
                width: (parent.width - 8) / 2
                text: root.model.saving ? "Сохранение…" : "Сохранить голос"
                enabled: root.model.canSave
                onClicked: root.model.save()
            }
        }
    }
}
