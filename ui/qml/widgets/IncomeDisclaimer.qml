import QtQuick
import Vitrella.Ui

// What a promoter may expect to earn, and what this is not.
Rectangle {
    id: root

    property bool compact: false

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: "#fafbfd"
    border.width: 1
    border.color: "#e3e6ee"

    Column {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        VtText {
            width: column.width
            textFormat: Text.StyledText
            text: "Дополнительный доход от личных рекомендаций — от первого лица. Обычно "
                  + "<b>от нескольких сотен до нескольких тысяч ₽ в месяц</b>"
                  + " — зависит от вашей сети и активности. Без вложений, без склада, без навыков контента."
            color: "#333344"
            scale: ({ "size": 13, "weight": 400, "spacing": 0, "lineHeight": 1.5 })
            Accessible.name: "Дополнительный доход от личных рекомендаций — от первого лица. Обычно от нескольких сотен до нескольких тысяч ₽ в месяц — зависит от вашей сети и активности. Без вложений, без склада, без навыков контента."
        }
        VtText {
            visible: !root.compact
            width: column.width
            text: "Доход не гарантирован и зависит от размера вашей сети, активности и покупок по вашим рекомендациям. Это не трудовые отношения и не инвестиции. Участие добровольно, выйти можно в любой момент."
            color: "#777788"
            scale: ({ "size": 12, "weight": 400, "spacing": 0, "lineHeight": 1.5 })
        }
    }
}
