pragma ComponentBehavior: Bound
import QtQuick
import Vitrella.Ui

// The notice banner, and below it the generation progress while a clip is being made, above the
// current screen.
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
    // A new panel, with a clock of its own, each time a generation starts. A Repeater rather than
    // a Loader: Qt 6.4's Loader refuses the components of a bound file.
    Repeater {
        model: root.appRoot.generating ? 1 : 0

        GenerationProgressPanel {
            width: root.width
            appRoot: root.appRoot
        }
    }
}
