import QtQuick

// A layer effect that cuts its item to a box with rounded corners. The shader is compiled with
// the program, so none is compiled at run time; the software renderer runs no shaders, and there
// the item stays square.
ShaderEffect {
    property variant source
    property real radius: 0
    readonly property size boxSize: Qt.size(width, height)

    fragmentShader: "qrc:/qt/qml/Vitrella/Ui/shaders/roundedmask.frag.qsb"
}
