import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// The 92 × 164 vertical thumbnail: a gradient chosen from the seed, the brand's first letter until
// the poster has loaded, and a play badge. The poster address comes from resolveThumb(thumbId,
// done); a blob address it took is released through releaseThumb when it goes or its inputs change,
// also when the address arrives after it has gone.
Item {
    id: root

    property string brand
    property string seed
    property string thumbId
    property var resolveThumb: null
    property var releaseThumb: null
    property string address: ""
    property int request: 0 // increases whenever earlier answers stop mattering

    readonly property var gradients: [["#06122A", "#22324f"], ["#0c3b28", "#207050"], ["#3d2800", "#b8881e"]]
    readonly property int gradientIndex: Theme.posterGradientIndex(seed)

    implicitWidth: 92
    implicitHeight: 164
    width: 92
    height: 164
    Accessible.role: Accessible.Graphic
    Accessible.name: brand

    function releaseAddress(addr: string) {
        if (addr.startsWith("blob:") && root.releaseThumb)
            root.releaseThumb(addr)
    }
    function load() {
        const ticket = ++request
        releaseAddress(address)
        address = ""
        if (!thumbId || !resolveThumb)
            return
        const release = releaseThumb
        resolveThumb(thumbId, function (addr) {
            let current = false
            try {
                current = ticket === root.request
            } catch (gone) {
                current = false
            }
            if (!current) { // gone, or asked again since: nobody will show it
                if (addr.startsWith("blob:") && release)
                    release(addr)
                return
            }
            root.address = addr
        })
    }

    onThumbIdChanged: load()
    onResolveThumbChanged: load()
    Component.onCompleted: load()
    Component.onDestruction: {
        request++
        releaseAddress(address)
    }

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: Theme.radius.sm
        clip: true
        layer.enabled: true

        // 150°: from the top-left towards the bottom-right, slightly steeper than the diagonal.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 46 - 82 * 0.5; y1: 82 - 82 * 0.866
                    x2: 46 + 82 * 0.5; y2: 82 + 82 * 0.866
                    GradientStop { position: 0; color: root.gradients[root.gradientIndex][0] }
                    GradientStop { position: 1; color: root.gradients[root.gradientIndex][1] }
                }
                PathSvg { path: "M0 0 H92 V164 H0 Z" }
            }
        }
        VtText {
            objectName: "placeholderLetter"
            anchors.centerIn: parent
            visible: root.brand.length > 0 && poster.status !== Image.Ready
            text: root.brand.length > 0 ? String.fromCodePoint(root.brand.codePointAt(0)) : ""
            color: Qt.rgba(1, 1, 1, 0.92)
            font.pixelSize: 24
            font.weight: 700
            wrapMode: Text.NoWrap
        }
        Image {
            id: poster

            objectName: "poster"
            anchors.fill: parent
            source: root.address.length > 0 ? root.address : ""
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            opacity: status === Image.Ready ? 1 : 0

            Behavior on opacity {
                enabled: !Theme.reducedMotion
                NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: Theme.easeCurve }
            }
        }
        Rectangle {
            width: 22
            height: 22
            radius: 11
            color: Qt.rgba(0, 0, 0, 0.45)
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 7

            SvgIcon {
                anchors.centerIn: parent
                size: 10
                color: "white"
                fillPath: "M8 5 L8 19 L19 12 Z"
            }
        }
    }
}
