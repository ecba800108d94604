import QtQuick
import iLumerio
import "components"
import "library"

// The window "IPTV".
ScreenRoot {
    id: root

    property bool failed: false

    models: [channels, root]

    function handlePLAYBACKFAILED() { failed = list.chosen >= 0 }

    Catalogue { id: channels; name: "channels" }
    ChannelList {
        id: list
        x: Theme.margin
        y: Theme.margin
        width: picture.x - 3 * Theme.margin
        height: root.height - 2 * Theme.margin
        history: channels
        emptyIcon: "live_tv"
        emptyText: qsTr("The service lists no channels.")
        Accessible.name: qsTr("Channels")
        onPicked: entry => {
            root.failed = false
            Host.send("PLAYIPTV", {url: Site.playable(entry.url ?? "")})
        }
    }
    Title {
        x: picture.x
        y: picture.y - height - Theme.margin
        width: picture.width
        text: list.chosenName || qsTr("Internet TV")
    }
    VideoFrame {
        id: picture
        x: 280; y: 200; width: 430; height: 312
        iconName: root.failed ? "error" : "live_tv"
        text: root.failed ? qsTr("%1 cannot be played now. Try another channel.").arg(list.chosenName)
            : list.chosen >= 0 ? qsTr("No picture. If none comes, try another channel.")
            : list.count > 0 ? qsTr("Choose a channel.") : ""
    }
    Button {
        x: picture.x
        y: picture.y + picture.height + Theme.margin
        visible: list.chosen >= 0
        iconName: "stop"
        text: qsTr("Stop")
        onClicked: {
            list.chosen = -1
            root.failed = false
            Host.send("STOPIPTV")
        }
    }
}
