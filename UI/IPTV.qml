import QtQuick
import iLumerio
import "components"
import "library"

// The window "IPTV".
ScreenRoot {
    id: root

    models: [channels]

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
        onPicked: entry => Host.send("PLAYIPTV", {url: Site.playable(entry.url ?? "")})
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
        iconName: "live_tv"
        text: list.chosen >= 0 ? qsTr("No picture. If none comes, try another channel.")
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
            Host.send("STOPIPTV")
        }
    }
}
