import QtQuick
import "components"
import "shares"

// The windows "ASTREAM.".
ScreenRoot {
    models: [stream]

    Stream { id: stream; medium: "AUDIO" }
    OfferBar {
        id: bar
        width: parent.width
        offer: stream
        question: qsTr("Wants to play you something")
        status: stream.status
    }
    Placeholder {
        anchors.verticalCenterOffset: bar.height / 2
        iconName: "music_note"
        text: stream.file

        ProgressBar {
            width: parent.width
            visible: stream.accepted && !stream.ending
            value: stream.percent / 100
        }
    }
}
