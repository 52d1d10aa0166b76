pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Vitrella.Ui

// The 92 × 164 vertical thumbnail: a gradient chosen from the seed, the brand's first letter until
// the poster has loaded, and a play badge. The poster address comes from resolveThumb(thumbId,
// done); PosterSource releases every blob address through releaseThumb once nobody shows it.
Item {
    id: root

    property string brand
    property string seed
    property string thumbId
    property var resolveThumb: null
    property var releaseThumb: null
    readonly property alias address: source.address

    readonly property int gradientIndex: Theme.posterGradientIndex(root.seed)

    implicitWidth: 92
    implicitHeight: 164
    width: 92
    height: 164
    Accessible.role: Accessible.Graphic
    Accessible.name: root.brand

    PosterSource {
        id: source

        thumbId: root.thumbId
        resolve: root.resolveThumb
        release: root.releaseThumb
    }

    // The rounded box: the gradient is drawn in its shape; the poster image is masked to it where
    // the renderer runs shaders (the software renderer of headless runs has none).
    Item {
        id: frame

        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        layer.effect: RoundedMask { radius: Theme.radius.sm }

        // 150°: from the top-left towards the bottom-right, slightly steeper than the diagonal.
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 46 - 82 * 0.5; y1: 82 - 82 * 0.866
                    x2: 46 + 82 * 0.5; y2: 82 + 82 * 0.866
                    GradientStop { position: 0; color: Theme.posterGradients[root.gradientIndex][0] }
                    GradientStop { position: 1; color: Theme.posterGradients[root.gradientIndex][1] }
                }
                PathSvg { path: Theme.roundedRectPath(92, 164, Theme.radius.sm) }
            }
        }
        VtText {
            objectName: "placeholderLetter"
            anchors.centerIn: parent
            visible: root.brand.length > 0 && poster.status !== Image.Ready
            text: root.brand.length > 0 ? String.fromCodePoint(root.brand.codePointAt(0)) : ""
            color: Theme.alpha(Theme.color.white, 0.92)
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
            // Decoded at the size shown, not the poster's full 720 × 1280: a feed of many offers
            // holds thumbnails, not posters.
            sourceSize.width: Math.ceil(92 * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(164 * Screen.devicePixelRatio)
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
            color: Theme.alpha(Theme.color.black, 0.45)
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 7

            SvgIcon {
                anchors.centerIn: parent
                size: 10
                color: Theme.color.white
                fillPath: "M8 5 L8 19 L19 12 Z"
            }
        }
    }
}
