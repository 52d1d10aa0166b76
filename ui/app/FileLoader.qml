import QtQuick
import Vitrella.Ui

// A view loaded from its file, by its address, and handed the root. Loading by address keeps the
// file, and what only it uses, unread until the view first shows.
Loader {
    id: root

    required property AppRoot appRoot
    // The view's file; empty for none.
    property url file

    // Once per file: setSource builds the view anew even for the file it already shows.
    function show() {
        if (String(file) !== String(source))
            setSource(file, { "appRoot": appRoot })
    }

    onFileChanged: show()
    Component.onCompleted: show()
}
