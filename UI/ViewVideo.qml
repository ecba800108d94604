import QtQuick
import iLumerio
import "components"

// The window "VIEWVIDEO". The client closes it when the video is over.
ScreenRoot {
    id: root

    property string title
    property string name

    models: [root]

    function handleVIEWVIDEO(data) { title = data.title ?? "" }
    function handleDINFO(data) { name = data.dinfo }

    Title {
        x: picture.x
        width: picture.width
        height: picture.y
        text: root.name || root.title
    }
    VideoFrame {
        id: picture
        x: 40; y: 84; width: 302; height: 208
        text: qsTr("No picture. If none comes, the video cannot be played.")
    }
    Button {
        x: picture.x
        y: picture.y + picture.height + Theme.margin
        text: qsTr("Close")
        onClicked: Host.send("CLOSEVIDEOWINDOW")
    }
}
