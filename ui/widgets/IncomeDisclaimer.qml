pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// What a promoter may expect to earn, and what this is not.
Rectangle {
    id: root

    property bool compact: false

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.color.noteBg
    border.width: 1
    border.color: Theme.color.noteBorder

    Column {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        VtText {
            width: column.width
            // The program's own fixed markup.
            textFormat: Text.StyledText
            text: "Дополнительный доход от личных рекомендаций — от первого лица. Обычно "
                  + "<b>от нескольких сотен до нескольких тысяч ₽ в месяц</b>"
                  + " — зависит от вашей сети и активности. Без вложений, без склада, без навыков контента."
            color: Theme.color.noteText
            textStyle: Theme.type.note
            Accessible.name: "Дополнительный доход от личных рекомендаций — от первого лица. Обычно от нескольких сотен до нескольких тысяч ₽ в месяц — зависит от вашей сети и активности. Без вложений, без склада, без навыков контента."
        }
        VtText {
            visible: !root.compact
            width: column.width
            text: "Доход не гарантирован и зависит от размера вашей сети, активности и покупок по вашим рекомендациям. Это не трудовые отношения и не инвестиции. Участие добровольно, выйти можно в любой момент."
            color: Theme.color.noteFine
            textStyle: Theme.type.fine
        }
    }
}
