import QtQuick
import "components"
import "main"

// The window "MAIN": sign-in, contacts, and the way to everything else.
ScreenRoot {
    id: root

    readonly property Home home: homeLoader.item as Home
    readonly property bool homeWhole: homeLoader.status === Loader.Ready && (home?.whole ?? false)

    models: [root, session, contacts, recorder, profileModel, activitiesModel, inboxModel, sharesModel, weatherModel,
             upgradeModel, dialogs.ringTone]

    function handleRIGHTCLICK(data) {
        if (home?.contactsPage?.visible) home.contactsPage.showMenuAt(Qt.point(Number(data.X), Number(data.Y)))
    }

    function handleCONTEXTMENUACTION(data) { home?.contactsPage?.menuActions[data.action]?.run() }

    Session { id: session }
    Profile { id: profileModel; session: session }
    Contacts { id: contacts; session: session }
    Inbox { id: inboxModel; session: session; contacts: contacts }
    Recorder { id: recorder; session: session }
    Weather { id: weatherModel; session: session }
    Upgrade { id: upgradeModel; session: session }
    Shares { id: sharesModel; session: session; contacts: contacts }
    Activities { id: activitiesModel; session: session; contacts: contacts; recorder: recorder }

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
        sourceComponent: HomeFonts {}
    }
    // Made anew for each session, so that nothing of one user's is left for the next. It is built a slice at a time
    // between frames, for in one go it would hold the window still for longer than a person waits unanswered.
    Loader {
        id: homeLoader
        anchors.fill: parent
        active: session.signedIn
        asynchronous: true
        visible: root.homeWhole && recorder.kind === ""
        sourceComponent: Home {
            activities: activitiesModel
            profile: profileModel
            inbox: inboxModel
            shares: sharesModel
            weather: weatherModel
            upgrade: upgradeModel
        }
    }
    RecorderPage {
        anchors.fill: parent
        visible: session.signedIn && recorder.kind !== ""
        recorder: recorder
    }
    ActivityDialogs {
        id: dialogs
        activities: activitiesModel
    }
}
