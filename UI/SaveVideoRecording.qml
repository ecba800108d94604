import QtQuick
import iLumerio
import "call"
import "components"

// The window "SAVEVIDEORECORDING", which opens when a recorded video call has ended.
ScreenRoot {
    id: root

    readonly property bool saved: recording.savedAs !== ""

    models: [recording]

    RecordedCall { id: recording }

    Placeholder {
        iconName: root.saved ? "check_circle" : recording.failed ? "error" : "movie"
        text: root.saved ? qsTr("Saved as %1 in Documents/iLumerio/VideoRecording.").arg(recording.savedAs)
            : recording.saving ? qsTr("Making the video. That goes on if you close this window.")
            : recording.failed ? qsTr("The video could not be made. The recording is kept in Documents/iLumerio/VideoRecording, so you may try again.")
            : qsTr("You recorded your call with %1. Save it as one video, with both pictures and the sound?").arg(recording.name)

        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: recording.saving && !root.saved
            indeterminate: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: Theme.unit
            spacing: Theme.unit

            Button {
                text: qsTr("Close")
                onClicked: Host.send("CLOSESAVEVIDEORECORDING")
            }
            Button {
                visible: !recording.saving
                fill: Theme.accent
                text: recording.failed ? qsTr("Try again") : qsTr("Save the video")
                onClicked: recording.save()
            }
        }
    }
}
