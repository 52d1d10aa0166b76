// Not ComponentBehavior: Bound. The screens and layouts below are Components handed to Loaders,
// and Qt 6.4's Loader creates its item in a context of its own, where a bound component refuses
// to be made.
import QtQuick
import Vitrella.Ui

// The interface scene: the window background, then the centred or the tabbed layout with the
// current screen.
Item {
    id: root

    required property AppRoot appRoot

    // The view of a screen. Each layout asks for it only while it is the chosen one: in a
    // transition the layout that goes (the loader deletes it later) builds nothing more.
    function screenComponent(screen: int): Component {
        switch (screen) {
        case AppRoot.Pairing: return pairingScreen
        case AppRoot.Onboarding: return onboardingScreen
        case AppRoot.Feed: return feedScreen
        case AppRoot.Creatives: return creativesScreen
        case AppRoot.Viewer: return viewerScreen
        case AppRoot.Balance: return balanceScreen
        case AppRoot.Settings: return settingsScreen
        }
        return pairingScreen
    }

    // The window-wide background: a radial glow 1200 × 600 centred 10 % above the top edge. Each
    // layout covers all of it with a background of its own, so it is drawn only while none is
    // there: drawn under one, it cost the first frame its texture and a window of overdraw.
    Rectangle {
        anchors.fill: parent
        color: Theme.color.windowEdge
        visible: layout.item === null

        // The ellipse of a 1200 × 600 circle squeezed to half its height about its centre.
        RadialGlow {
            x: root.width / 2 - 600
            y: -0.1 * root.height - 150
            width: 1200
            height: 300
            centreColor: Theme.color.windowGlow
            middleColor: Theme.color.bg
            middleStop: 0.55
            edgeColor: Theme.color.windowEdge
        }
    }

    AppCommands {
        window: root.Window.window
    }
    InactiveButtonCursor {
        window: root.Window.window
    }

    Loader {
        id: layout

        objectName: "layout"
        anchors.fill: parent
        sourceComponent: root.appRoot.tabbed ? tabbedLayout : centredLayout
    }

    // qmllint disable unqualified
    // The components reach root through the file's context, which an unbound component keeps
    // (see the top of the file); qmllint only trusts that for bound ones.
    Component {
        id: centredLayout

        CentredLayout {
            objectName: "centredLayout"
            appRoot: root.appRoot
            screen: root.appRoot.tabbed ? null : root.screenComponent(root.appRoot.screen)
        }
    }
    Component {
        id: tabbedLayout

        TabbedLayout {
            objectName: "tabbedLayout"
            appRoot: root.appRoot
            screen: root.appRoot.tabbed ? root.screenComponent(root.appRoot.screen) : null
        }
    }

    Component { id: pairingScreen; PairingScreen { appRoot: root.appRoot } }
    Component { id: onboardingScreen; VoiceOnboardingScreen { appRoot: root.appRoot } }
    Component { id: feedScreen; FeedScreen { appRoot: root.appRoot } }
    Component { id: creativesScreen; MyClipsScreen { appRoot: root.appRoot } }
    Component { id: viewerScreen; ClipViewerScreen { appRoot: root.appRoot } }
    Component { id: balanceScreen; BalanceScreen { appRoot: root.appRoot } }
    Component { id: settingsScreen; SettingsScreen { appRoot: root.appRoot } }
    // qmllint enable unqualified
}
