pragma ComponentBehavior: Bound
import QtQuick
import "../components"
import "../components/ChatText.js" as ChatText

// Picks a sound to be played at the other side.
IconButton {
    id: root

    signal picked(string tone)

    text: qsTr("Send a fun tone")
    iconName: "music_note"
    onClicked: menu.popup(root, 0, -menu.height)

    Menu {
        id: menu
        height: 8.5 * Theme.controlHeight

        Repeater {
            model: ChatText.tones

            MenuItem {
                required property string modelData

                text: modelData
                onTriggered: root.picked(modelData)
            }
        }
    }
}
