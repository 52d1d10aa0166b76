pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Vitrella.Ui

// The save dialog of the voice export: proposes the file the download suggests and hands the
// chosen place back to it.
FileDialog {
    id: root

    required property VoiceSampleDownload download

    title: "Сохранить образец голоса"
    fileMode: FileDialog.SaveFile
    onAccepted: root.download.save(root.selectedFile)
    onRejected: root.download.cancel()

    function ask(suggestedFile: url, folder: url) {
        root.currentFolder = folder
        root.selectedFile = suggestedFile
        root.open()
    }

    Connections {
        target: root.download

        function onPlaceRequested(suggestedFile: url, folder: url) {
            root.ask(suggestedFile, folder)
        }
    }
}
