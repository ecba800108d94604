import QtQuick
import "../components"

// The other side of a call, as large as there is room for.
Item {
    id: root

    property string name
    property url picture
    property string status
    property string recording
    property bool waiting: false

    Column {
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        spacing: 6

        Item {
            width: root.width
            height: avatar.size + 12
            visible: root.name !== "" && avatar.size >= 5 * Theme.unit

            Rectangle {
                anchors.centerIn: avatar
                width: avatar.size + 2 * Theme.unit
                height: width
                radius: width / 2
                visible: root.waiting
                color: Qt.alpha(Theme.accent, 0.12)
                border.color: Qt.alpha(Theme.accent, 0.5)
            }
            Avatar {
                id: avatar
                anchors.horizontalCenter: parent.horizontalCenter
                size: Math.max(0, Math.min(15 * Theme.unit, root.height - 13 * Theme.unit))
                name: root.name
                picture: root.picture
            }
        }
        Title {
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 22
            text: root.name
        }
        Label {
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            muted: true
            text: root.status
        }
        Caption {
            width: root.width
            horizontalAlignment: Text.AlignHCenter
            color: Theme.warning
            text: root.recording === "" ? "" : root.recording === "paused" ? qsTr("Recording paused") : qsTr("● Recording")
        }
    }
}
