import QtQuick
import "components"
import "main"

// The window "MAIN": sign-in, contacts, and the way to everything else.
ScreenRoot {
    id: root

    readonly property Item home: homeLoader.item as Item
    // Nothing of the home screen can be used before the pages and dialogs that it leads to are there.
    readonly property bool homeWhole: homeLoader.status === Loader.Ready && (home?.whole ?? false)
                                      && recorderLoader.status === Loader.Ready && dialogs.status === Loader.Ready
    // What only a signed-in user can reach is made once the first sign-in begins, while it waits for the network, and
    // kept from then on: before the window is first seen, it would only hold up its start.
    property bool signingInBegun: false

    models: [root, session, contacts, recorderModel, profileModel, activitiesModel, inboxModel, sharesModel,
             weatherModel, upgradeModel, dialogs.item?.ringTone ?? null]

    Connections {
        target: session
        function onPhaseChanged() { if (session.phase !== Session.SignedOut) root.signingInBegun = true }
    }

    function handleRIGHTCLICK(data) {
        if (home?.contactsPage?.visible) home.contactsPage.showMenuAt(Qt.point(Number(data.X), Number(data.Y)))
    }

    function handleCONTEXTMENUACTION(data) { home?.contactsPage?.menuActions[data.action]?.run() }

    Session { id: session }
    Profile { id: profileModel; session: session }
    Contacts { id: contacts; session: session }
    Inbox { id: inboxModel; session: session; contacts: contacts }
    Recorder { id: recorderModel; session: session }
    Weather { id: weatherModel; session: session }
    Upgrade { id: upgradeModel; session: session }
    Shares { id: sharesModel; session: session; contacts: contacts }
    Activities { id: activitiesModel; session: session; contacts: contacts; recorder: recorderModel }

    // In sight until the home screen is whole, also while it is being built: shown in the making, its controls would
    // still be moving into place under the pointer.
    SignInPage {
        anchors.fill: parent
        visible: !root.homeWhole
        session: session
    }
    Loader {
        active: session.phase !== Session.SignedOut
        asynchronous: true
        source: "main/HomeFonts.qml"
    }
    // Made anew for each session, so that nothing of one user's is left for the next. It is built a slice at a time
    // between frames, for in one go it would hold the window still for longer than a person waits unanswered.
    Loader {
        id: homeLoader
        anchors.fill: parent
        active: session.signedIn
        asynchronous: true
        visible: root.homeWhole && recorderModel.kind === ""
        Component.onCompleted: setSource("main/Home.qml", {activities: activitiesModel, profile: profileModel,
                                                           inbox: inboxModel, shares: sharesModel, weather: weatherModel,
                                                           upgrade: upgradeModel})
    }
    Loader {
        id: recorderLoader
        anchors.fill: parent
        active: root.signingInBegun
        asynchronous: true
        visible: session.signedIn && recorderModel.kind !== ""
        Component.onCompleted: setSource("main/RecorderPage.qml", {recorder: recorderModel})
    }
    Loader {
        id: dialogs
        active: root.signingInBegun
        asynchronous: true
        Component.onCompleted: setSource("main/ActivityDialogs.qml", {activities: activitiesModel})
    }
}
