pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The notice banner, and later the generation progress, above the current screen.
Column {
    id: root

    required property AppRoot appRoot

    spacing: 10
    visible: appRoot.banner.length > 0 || appRoot.generating

    NoticeBanner {
        objectName: "banner"
        width: root.width
        visible: root.appRoot.banner.length > 0
        text: root.appRoot.banner
        onClose: root.appRoot.closeBanner()
    }
}
