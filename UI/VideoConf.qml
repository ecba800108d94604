pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "call"
import "components"

// The window "VIDEOCONF".
ScreenRoot {
    id: root

    // The client draws the parties' video here, above the screen.
    readonly property var places: [Qt.rect(48, 141, 232, 152), Qt.rect(393, 141, 232, 152),
                                   Qt.rect(48, 357, 232, 152), Qt.rect(393, 357, 232, 152)]

    models: [conference, contacts, devices]

    VideoConference { id: conference }
    ContactBook { id: contacts }

    ColumnLayout {
        id: heading
        x: root.places[0].x - Theme.unit
        y: 3 * Theme.unit
        width: root.places[1].right + Theme.unit - x
        spacing: Theme.unit

        Title {
            text: qsTr("Video conference")
        }
        Label {
            Layout.fillWidth: true
            visible: !devices.visible
            muted: true
            text: conference.hosting ? qsTr("You are the host. It ends for everyone when you end it.")
                : (conference.ringing ? qsTr("%1 invites you.") : qsTr("Hosted by %1.")).arg(conference.parties[0]?.name ?? "")
        }
        DeviceNotice {
            id: devices
            Layout.fillWidth: true
        }
    }
    Repeater {
        model: root.places.length

        VideoTile {
            required property int index

            place: root.places[index]
            party: conference.parties[index]
            picture: contacts.pictureOf(party?.sipId)
            host: index === 0
        }
    }
    RowLayout {
        x: heading.x
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3 * Theme.unit
        width: heading.width
        spacing: Theme.margin

        Volume {
            value: conference.speakerVolume
        }
        Volume {
            microphone: true
            value: conference.micVolume
        }
        Button {
            Layout.leftMargin: 4 * Theme.unit
            Layout.preferredWidth: 15 * Theme.unit
            visible: !conference.ringing
            enabled: conference.canMute
            fill: conference.muted ? Theme.accent : Theme.raised
            text: conference.muted ? qsTr("Unmute") : qsTr("Mute")
            iconName: conference.muted ? "mic_off" : "mic"
            onClicked: conference.mute(!conference.muted)
        }
        Button {
            fill: Theme.red
            text: conference.ringing ? qsTr("Decline") : conference.hosting ? qsTr("End") : qsTr("Leave")
            iconName: "call_end"
            onClicked: conference.leave()
        }
        Button {
            visible: conference.ringing
            fill: Theme.green
            text: qsTr("Join")
            iconName: "videocam"
            onClicked: conference.accept()
        }
    }
}
