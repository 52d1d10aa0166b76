pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic

// The interface scene. The application root takes this place once it lands.
Rectangle {
    id: root

    color: "#061229"

    Label {
        anchors.centerIn: parent
        text: "Vitrella · Промоутер"
        color: "#f5c451"
        font.pixelSize: 28
        font.weight: Font.DemiBold
    }
}
