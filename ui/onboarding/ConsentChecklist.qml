pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as T
import Vitrella.Ui

// The three consents in a framed group titled "Согласия"; each box sets its own consent only.
Item {
    id: root

    required property VoiceOnboardingViewModel model

    objectName: "consentChecklist"
    implicitHeight: frame.y + frame.height

    component ConsentBox: T.CheckBox {
        id: box

        required property string richText

        width: parent.width
        topPadding: 10
        bottomPadding: 10
        leftPadding: 0
        rightPadding: 0
        spacing: 8
        focusPolicy: Qt.StrongFocus
        // Read aloud as the sentence, without the markup.
        Accessible.name: richText.replace(/<[^>]+>/g, "")

        indicator: Rectangle {
            x: 0
            y: box.topPadding + 3
            width: 16
            height: 16
            radius: 4
            color: box.checked ? Theme.color.emerald : Theme.color.surface
            border.width: 1
            border.color: box.checked ? Theme.color.emerald : Theme.color.borderStrong

            SvgIcon {
                anchors.centerIn: parent
                size: 12
                color: Theme.color.white
                visible: box.checked
                strokePath: "M5 12.5 L10 17 L19 7"
            }
            FocusRing {
                shown: box.visualFocus
                radius: 4
            }
        }
        contentItem: VtText {
            leftPadding: 16 + box.spacing
            text: box.richText
            // The program's own fixed markup: richText is only ever one of the sentences below.
            textFormat: Text.StyledText
            textStyle: Theme.type.note
            Accessible.ignored: true
        }
    }

    // The frame starts at the middle of the title, as a fieldset's border does.
    Rectangle {
        id: frame

        y: title.height / 2
        width: root.width
        height: rows.implicitHeight + 8 + 14 + title.height / 2
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: Theme.color.noteBorder
    }
    Rectangle {
        x: 14
        width: title.width
        height: title.height
        color: Theme.color.bg

        VtText {
            id: title

            leftPadding: 6
            rightPadding: 6
            text: "Согласия"
            textStyle: Theme.type.noteStrong
            wrapMode: Text.NoWrap
        }
    }
    Column {
        id: rows

        x: 14
        y: title.height + 8
        width: root.width - 28

        ConsentBox {
            objectName: "consentBiometric"
            richText: "Даю согласие на обработку моего <b>голоса</b> (биометрические данные) для синтеза озвучки при создании одобренных мной роликов. Голос хранится на моём устройстве и не используется для идентификации личности."
            checked: root.model.biometric
            onToggled: root.model.biometric = checked
        }
        ConsentBox {
            objectName: "consentVoluntary"
            richText: "Понимаю, что участие <b>добровольно</b>, не создаёт трудовых отношений, и я могу отозвать согласие и удалить свои данные в любой момент."
            checked: root.model.voluntary
            onToggled: root.model.voluntary = checked
        }
        ConsentBox {
            objectName: "consentMarking"
            richText: "Понимаю, что каждый ролик — это <b>реклама с обязательной маркировкой</b>, которую нельзя удалять при публикации."
            checked: root.model.marking
            onToggled: root.model.marking = checked
        }
    }
}
