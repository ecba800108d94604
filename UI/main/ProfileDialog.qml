import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

Dialog {
    id: root

    required property Profile profile

    signal recordingWanted

    title: qsTr("My profile")
    acceptText: qsTr("Save")
    onAboutToShow: {
        name.text = profile.name
        message.text = profile.message
        refusal.text = ""
    }
    onAccepted: profile.save(name.text, message.text, () => root.close(), sentence => refusal.text = sentence)

    RowLayout {
        spacing: Theme.unit

        Avatar {
            size: 7 * Theme.unit
            name: root.profile.name
            picture: root.profile.picture
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.unit / 2
            text: root.profile.session.sipId
            muted: true
        }
        IconButton {
            flat: false
            text: qsTr("Choose a picture")
            iconName: "add_a_photo"
            onClicked: Host.send("GETCUSTOMPICTURE")
        }
        IconButton {
            enabled: root.profile.picture !== ""
            flat: false
            text: qsTr("Remove the picture")
            iconName: "delete"
            onClicked: root.profile.removePicture()
        }
    }
    Field {
        id: name
        label: qsTr("Your name")
        input.maximumLength: 60
        onAccepted: root.accepted()
    }
    Field {
        id: message
        label: qsTr("Personal message")
        input.maximumLength: 120
        input.placeholderText: qsTr("Shown beside your presence")
        onAccepted: root.accepted()
    }
    RowLayout {
        Layout.topMargin: Theme.unit / 2
        spacing: Theme.unit

        Label {
            Layout.fillWidth: true
            text: root.profile.videoUrl ? qsTr("Video profile") : qsTr("No video profile")
            muted: true
        }
        IconButton {
            flat: false
            text: qsTr("Record a video profile")
            iconName: "videocam"
            onClicked: {
                root.close()
                root.recordingWanted()
            }
        }
        IconButton {
            enabled: root.profile.videoUrl !== ""
            flat: false
            text: qsTr("Play the video profile")
            iconName: "play_arrow"
            onClicked: root.profile.playVideo()
        }
        IconButton {
            enabled: root.profile.videoUrl !== ""
            flat: false
            text: qsTr("Remove the video profile")
            iconName: "delete"
            onClicked: root.profile.removeVideo()
        }
    }
    Banner {
        id: refusal
        Layout.fillWidth: true
    }
}
