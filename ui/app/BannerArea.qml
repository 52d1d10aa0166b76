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

    // Built while a notice is shown: a start shows none.
    Repeater {
        model: root.appRoot.banner.length > 0 ? 1 : 0

        NoticeBanner {
            objectName: "banner"
            width: root.width
            text: root.appRoot.banner
            onClose: root.appRoot.closeBanner()
        }
    }
    // A new panel, with a clock of its own, each time a generation starts. Its file is read when
    // the first generation starts: a start reads nothing of the panel.
    Repeater {
        model: root.appRoot.generating ? 1 : 0

        FileLoader {
            width: root.width
            appRoot: root.appRoot
            file: Qt.resolvedUrl("../feed/GenerationProgressPanel.qml")
        }
    }
}
