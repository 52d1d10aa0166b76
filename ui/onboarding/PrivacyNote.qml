pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// Where the voice stays and what it is used for, in a soft green box above the consents.
Rectangle {
    id: root

    objectName: "privacyNote"
    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.color.privacyBg
    border.width: 1
    border.color: Theme.color.privacyBorder

    Column {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 6

        VtText {
            width: parent.width
            text: "🔒 Ваш голос остаётся на вашем устройстве."
            textStyle: Theme.type.noteBold
            color: Theme.color.privacyText
        }
        VtText {
            width: parent.width
            text: "Образец голоса хранится локально и на наши серверы для хранения не передаётся. В момент озвучки одобренного вами ролика он мгновенно используется для синтеза и сразу удаляется. Голос нужен только для озвучки — не для идентификации личности. Вы можете удалить образец в любой момент."
            textStyle: Theme.type.note
            color: Theme.color.privacyText
        }
    }
}
