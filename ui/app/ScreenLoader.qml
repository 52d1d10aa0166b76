import QtQuick
import Vitrella.Ui

// The current screen's view. Each screen's file is read the first time it shows: a start on the
// pairing screen reads none of the other screens, nor what only they use.
FileLoader {
    id: root

    // Whether the layout around it is the tabbed one. A layout that is not the chosen one, on its
    // way out (its loader deletes it later), builds nothing more. One binding reads both of the
    // root's properties: the root sets both before it announces either change, so the binding
    // never pairs a new screen with the old layout, as one that read the layout through a property
    // of its own, told later, could.
    required property bool inTabbedLayout

    function fileOf(screen: int): url {
        switch (screen) {
        case AppRoot.Onboarding: return Qt.resolvedUrl("../onboarding/VoiceOnboardingScreen.qml")
        case AppRoot.Feed: return Qt.resolvedUrl("../feed/FeedScreen.qml")
        case AppRoot.Creatives: return Qt.resolvedUrl("../clips/MyClipsScreen.qml")
        case AppRoot.Viewer: return Qt.resolvedUrl("../viewer/ClipViewerScreen.qml")
        case AppRoot.Balance: return Qt.resolvedUrl("../balance/BalanceScreen.qml")
        case AppRoot.Settings: return Qt.resolvedUrl("../settings/SettingsScreen.qml")
        }
        return Qt.resolvedUrl("../pairing/PairingScreen.qml")
    }

    file: appRoot.tabbed === inTabbedLayout ? fileOf(appRoot.screen) : ""
}
