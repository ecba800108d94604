import QtQuick
import "components"
import "shares"

// The windows "VSTREAM.".
ScreenRoot {
    models: [stream]

    Stream { id: stream; medium: "VIDEO" }
    OfferBar {
        width: parent.width
        offer: stream
        question: qsTr("Wants to show you a video")
        status: stream.status
    }
    Title {
        x: picture.x
        y: picture.y - height - Theme.margin
        width: picture.width
        text: stream.file
    }
    VideoFrame {
        id: picture
        x: 80; y: 140; width: 445; height: 305
        text: stream.ending ? (stream.accepted ? qsTr("Stopped.") : qsTr("Declined."))
            : stream.accepted ? qsTr("Waiting for the picture…") : qsTr("Accept to watch it here.")
    }
    ProgressBar {
        x: picture.x
        y: picture.y + picture.height + Theme.margin
        width: picture.width
        visible: stream.accepted && !stream.ending
        value: stream.percent / 100
    }
}
