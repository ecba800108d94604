import QtQuick
import QtQuick.Layouts
import "../components"

Page {
    id: root

    required property Preferences preferences

    title: qsTr("General")

    RowLayout {
        Label {
            Layout.fillWidth: true
            text: qsTr("A double click on a contact")
        }
        Choice {
            implicitWidth: 21 * Theme.unit
            preferences: root.preferences
            key: "CTOptions"
            choices: [{text: qsTr("starts a chat"), value: "Start Chat"}, {text: qsTr("makes a call"), value: "Make a Call"}]
            Accessible.name: qsTr("Double click action")
        }
    }
    Caption {
        Layout.topMargin: Theme.unit
        text: qsTr("Sounds")
    }
    ColumnLayout {
        spacing: 0

        Switch {
            preferences: root.preferences
            key: "SoundOnIM"
            text: qsTr("Play a sound when a message arrives")
        }
        Switch {
            preferences: root.preferences
            key: "CTOnline"
            on: "Play a Sound"
            off: "Do not do anything"
            text: qsTr("Play a sound when a contact comes online")
        }
        Switch {
            preferences: root.preferences
            key: "FunTone"
            on: "Play"
            off: "Do not play"
            text: qsTr("Play a tune to callers while it rings")
        }
    }
    Caption {
        Layout.topMargin: Theme.unit
        text: qsTr("Presence")
    }
    Switch {
        id: idle
        preferences: root.preferences
        key: "SetMyPresence"
        text: qsTr("Change my presence when I am idle")
    }
    RowLayout {
        Layout.leftMargin: idle.leftPadding
        enabled: idle.checked
        spacing: Theme.unit

        Choice {
            implicitWidth: 15 * Theme.unit
            preferences: root.preferences
            key: "SetMyPresenceTo"
            choices: [{text: qsTr("Away"), value: "Away"}, {text: qsTr("Busy"), value: "Busy"}]
            Accessible.name: qsTr("Presence when idle")
        }
        Label {
            text: qsTr("after")
            muted: true
            opacity: enabled ? 1 : Theme.disabledOpacity  // As its neighbours, which are controls, do by themselves.
        }
        Choice {
            implicitWidth: 18 * Theme.unit
            preferences: root.preferences
            key: "IfIdleFor"
            choices: Array.of(5, 10, 20, 30, 60).map(minutes => ({text: qsTr("%1 minutes").arg(minutes), value: minutes + " minutes"}))
            Accessible.name: qsTr("Idle time")
        }
    }
}
