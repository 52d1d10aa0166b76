pragma ComponentBehavior: Bound
import QtQuick

// A screen still to be built: an empty view carrying its name.
Item {
    id: root

    required property string name

    objectName: "screen-" + name
    implicitHeight: 120
    Accessible.role: Accessible.Pane
    Accessible.name: name
}
