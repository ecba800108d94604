pragma ComponentBehavior: Bound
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
    readonly property alias contactsPage: contactsPage
    /// Once every page is made: the screen is not to be shown before.
    readonly property bool whole: [dialPage, inboxPage, explorePage].every(page => page.status === Loader.Ready)
    property int page: 0

    spacing: 0

    Shortcut {
        sequence: "Ctrl+F"
        onActivated: {
            root.page = 0
            contactsPage.search()
        }
    }
    Header {
        Layout.fillWidth: true
        profile: root.profile
        weather: root.weather
        onProfileWanted: profileDialog.open()
    }
    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        ContactsPage {
            id: contactsPage
            anchors.fill: parent
            visible: root.page === 0
            activities: root.activities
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
    StatusStrip {
        Layout.fillWidth: true
        Layout.margins: Theme.unit
        Layout.topMargin: 0
        visible: root.upgrade.offer !== null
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
    Rectangle {
        Layout.fillWidth: true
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
    ProfileDialog {
        id: profileDialog
        profile: root.profile
        onRecordingWanted: root.activities.recorder.open("profile", {name: root.profile.name, picture: root.profile.picture})
    }
}
