import QtQuick
import QtQuick.Layouts
import "../components"

// What a signed-in user sees: the header, one of four pages, what is going on, and the tabs.
ColumnLayout {
    id: root

    required property Activities activities
    required property Profile profile
    required property Inbox inbox
    required property Shares shares
    required property Weather weather
    required property Upgrade upgrade
    readonly property Session session: activities.session
    readonly property ContactsPage contactsPage: contactsLoader.item as ContactsPage
    /// Once every part is made: the screen is not to be shown before.
    readonly property bool whole: [header, contactsLoader, dialPage, inboxPage, explorePage, upgradeStrip, tabs,
                                   profileDialog].every(part => part.status === Loader.Ready)
    property int page: 0

    spacing: 0

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            root.page = 0
            root.contactsPage?.search()
        }
    }
    // The header, the contact list, the upgrade's strip, the tabs and the profile dialog are made in steps of their
    // own too, after the frame that holds them: a step that makes objects cannot stop until all of its objects are
    // made, and made together with the frame they took 16 ms, which a loaded machine stretches to a wait of more than
    // 50 ms. An asynchronous Loader cannot make an inline component that is bound to its context, so this file binds
    // none.
    Loader {
        id: header
        Layout.fillWidth: true
        asynchronous: true
        sourceComponent: Header {
            profile: root.profile
            weather: root.weather
            onProfileWanted: (profileDialog.item as ProfileDialog).open()
        }
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        Loader {
            id: contactsLoader
            anchors.fill: parent
            asynchronous: true
            sourceComponent: ContactsPage {
                visible: root.page === 0
                activities: root.activities
            }
        }
        // Each of the pages out of sight is made in steps of its own: made together with the rest, they lengthened
        // the longest step of building the home screen, which cannot stop within one.
        Loader {
            id: dialPage
            anchors.fill: parent
            visible: root.page === 1
            asynchronous: true
            Component.onCompleted: setSource("DialPage.qml", {activities: root.activities})
        }
        Loader {
            id: inboxPage
            anchors.fill: parent
            visible: root.page === 2
            asynchronous: true
            Component.onCompleted: setSource("InboxPage.qml", {inbox: root.inbox})
        }
        Loader {
            id: explorePage
            anchors.fill: parent
            visible: root.page === 3
            asynchronous: true
            Component.onCompleted: setSource("ExplorePage.qml", {weather: root.weather})
        }
    }
    Repeater {
        model: root.shares.running

        StatusStrip {
            id: strip

            required property var modelData

            Layout.fillWidth: true
            Layout.margins: Theme.unit
            Layout.topMargin: 0
            iconName: modelData.icon
            text: modelData.text

            Button {
                fill: Theme.red
                text: qsTr("Stop")
                onClicked: root.shares.stop(strip.modelData)
            }
        }
    }
    Loader {
        id: upgradeStrip
        Layout.fillWidth: true
        Layout.margins: Theme.unit
        Layout.topMargin: 0
        visible: root.upgrade.offer !== null
        asynchronous: true
        sourceComponent: StatusStrip {
            iconName: "system_update_alt"
            text: root.upgrade.downloading ? qsTr("Downloading…") : qsTr("Version %1 is available.").arg(root.upgrade.offer?.version ?? "")

            ProgressBar {
                implicitWidth: 18 * Theme.unit
                visible: root.upgrade.downloading
                value: root.upgrade.progress
            }
            Button {
                visible: !root.upgrade.downloading
                fill: Theme.accent
                text: qsTr("Install")
                onClicked: root.upgrade.install()
            }
            IconButton {
                text: root.upgrade.downloading ? qsTr("Cancel") : qsTr("Not now")
                iconName: "close"
                onClicked: root.upgrade.dismiss()
            }
        }
    }
    Banner {
        Layout.fillWidth: true
        Layout.margins: Theme.unit
        Layout.topMargin: 0
        text: root.session.notice
        notice: root.session.noticeKind === "information"
        error: root.session.noticeKind === "error"
        dismissible: true
        onDismissed: root.session.notice = ""
    }
    Loader {
        id: tabs
        Layout.fillWidth: true
        asynchronous: true
        sourceComponent: Rectangle {
            implicitHeight: 8 * Theme.unit
            color: Theme.surface

            Row {
                anchors.centerIn: parent

                Repeater {
                    model: [[qsTr("Contacts"), "people"], [qsTr("Dial pad"), "dialpad"], [qsTr("Inbox"), "inbox"], [qsTr("Explore"), "explore"]]

                    Tile {
                        required property var modelData
                        required property int index

                        width: (root.width - Theme.margin) / 4
                        height: 7 * Theme.unit
                        text: modelData[0]
                        iconName: modelData[1]
                        count: [root.activities.contacts.requests, 0, root.inbox.total, 0][index]
                        ink: root.page === index ? Theme.accent : Theme.mutedText
                        Accessible.role: Accessible.PageTab
                        onClicked: root.page = index
                    }
                }
            }
        }
    }
    Loader {
        id: profileDialog
        asynchronous: true
        sourceComponent: ProfileDialog {
            profile: root.profile
            onRecordingWanted: root.activities.recorder.open("profile", {name: root.profile.name, picture: root.profile.picture})
        }
    }
}
