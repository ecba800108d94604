pragma ComponentBehavior: Bound
import QtQuick
import "../components"

// The way from a chat to the other things that can be done with that contact.
Row {
    id: root

    required property Conversation chat

    readonly property var activities: [
        {text: qsTr("Whiteboard"), icon: "gesture", feature: "whiteboard", command: "STARTWHITEBOARD"},
        {text: qsTr("View desktop"), icon: "desktop_windows", feature: "desktopsharing", command: "STARTDESKTOPSHARE"},
        {text: qsTr("Share a window"), icon: "web_asset", feature: "appsharing", command: "STARTAPPSHARING"},
        {text: qsTr("Stream audio"), icon: "music_note", feature: "audiostreaming", command: "STARTAUDIOSTREAMING"},
        {text: qsTr("Stream video"), icon: "movie", feature: "videostreaming", command: "STARTVIDEOSTREAMING"}
    ]

    spacing: Theme.unit / 2

    IconButton {
        enabled: root.chat.canStart("call")
        text: qsTr("Call")
        iconName: "call"
        onClicked: root.chat.call()
    }
    IconButton {
        enabled: root.chat.canStart("video")
        text: qsTr("Video call")
        iconName: "videocam"
        onClicked: root.chat.start("STARTVIDEO")
    }
    IconButton {
        id: more
        text: qsTr("More")
        iconName: "more_vert"
        onClicked: menu.popup(more, 0, more.height)

        Menu {
            id: menu

            Repeater {
                model: root.activities

                MenuItem {
                    required property var modelData

                    enabled: root.chat.canStart(modelData.feature)
                    text: modelData.text
                    iconName: modelData.icon
                    onTriggered: root.chat.start(modelData.command)
                }
            }
        }
    }
}
