import QtQuick
import iLumerio
import "components"

// The window "VIEWVIDEO". The client closes it when the video is over.
ScreenRoot {
    id: root

    property string title
    property string name
    property bool failed: false

    models: [root]

    function handleVIEWVIDEO(data) {
        title = data.title ?? ""
        failed = false
    }
    function handleDINFO(data) { name = data.dinfo }
    function handlePLAYBACKFAILED() { failed = true }

    Title {
        x: picture.x
        width: picture.width
        height: picture.y
        text: root.name || root.title
    }
    VideoFrame {
        id: picture
        x: 40; y: 84; width: 302; height: 208
        iconName: root.failed ? "error" : "movie"
        text: root.failed ? qsTr("This video cannot be played: it is missing, or in a form that the player does not know.")
            : qsTr("No picture. If none comes, the video cannot be played.")
    }
    Button {
        x: picture.x
        y: picture.y + picture.height + Theme.margin
        text: qsTr("Close")
        onClicked: Host.send("CLOSEVIDEOWINDOW")
    }
}
