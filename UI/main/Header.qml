pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// The user, their presence, and the main menu.
Rectangle {
    id: root

    required property Profile profile
    required property Weather weather

    signal profileWanted

    implicitHeight: 10 * Theme.unit
    color: Theme.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: Theme.unit
        spacing: Theme.unit

        Button {
            implicitHeight: 6 * Theme.unit
            iconOnly: true
            text: qsTr("My profile")
            contentItem: Avatar {
                size: 6 * Theme.unit
                name: root.profile.name
                picture: root.profile.picture
                presence: root.profile.presence
            }
            onClicked: root.profileWanted()
        }
        ColumnLayout {
            spacing: 0

            Title {
                Layout.fillWidth: true
                leftPadding: 6
                text: root.profile.name
            }
            Button {
                id: presence
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                implicitWidth: implicitContentWidth + 8
                implicitHeight: 3 * Theme.unit
                leftPadding: 6
                flat: true
                text: qsTr("Change presence")
                contentItem: RowLayout {
                    spacing: 2

                    Label {
                        Layout.fillWidth: true
                        muted: true
                        font.pixelSize: 13
                        text: [root.profile.presenceTexts[root.profile.presence],
                               root.profile.doNotDisturb ? qsTr("Calls are refused") : root.profile.message].filter(Boolean).join(" · ")
                    }
                    Icon {
                        name: "expand_more"
                        size: 18
                        color: Theme.mutedText
                    }
                }
                onClicked: presenceMenu.popup(presence, 0, presence.height + 4)
            }
        }
        Label {
            visible: text !== ""
            text: root.weather.temperature
            muted: true
        }
        IconButton {
            id: more
            text: qsTr("Menu")
            iconName: "more_vert"
            onClicked: mainMenu.popup(more, 0, more.height)
        }
    }

    component PresenceItem: MenuItem {
        required property string presence

        text: root.profile.presenceTexts[presence]
        iconName: "lens"
        iconColor: Theme.presenceColor(presence)
        checked: root.profile.presence === presence
        onTriggered: root.profile.setPresence(presence)
    }

    Menu {
        id: presenceMenu

        PresenceItem { presence: "Online" }
        PresenceItem { presence: "Away" }
        PresenceItem { presence: "Busy" }
        PresenceItem { presence: "Offline" }
        MenuItem {
            text: qsTr("Do not disturb")
            iconName: "do_not_disturb_on"
            checked: root.profile.doNotDisturb
            onTriggered: root.profile.setDoNotDisturb(!checked)
        }
    }
    Menu {
        id: mainMenu

        MenuItem {
            text: qsTr("Edit profile")
            iconName: "person"
            onTriggered: root.profileWanted()
        }
        MenuItem {
            text: qsTr("Preferences")
            iconName: "settings"
            onTriggered: Host.send("SHOWPREFERENCES")
        }
        MenuItem {
            text: qsTr("Sign out")
            iconName: "exit_to_app"
            onTriggered: root.profile.session.signOut()
        }
        MenuItem {
            text: qsTr("Quit")
            iconName: "power_settings_new"
            onTriggered: root.profile.session.quit()
        }
    }
}
