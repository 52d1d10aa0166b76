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
    onAccepted: download.save(selectedFile)
    onRejected: download.cancel()

    Connections {
        target: root.download

        function onPlaceRequested(suggestedFile) {
            const path = suggestedFile.toString()
            root.currentFolder = path.substring(0, path.lastIndexOf("/"))
            root.selectedFile = suggestedFile
            root.open()
        }
    }
}
