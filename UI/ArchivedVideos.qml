import QtQuick
import iLumerio
import "components"
import "library"

// The window "ARCHIVEDVIDEOS".
ScreenRoot {
    models: [archive]

    Catalogue { id: archive; name: "archive" }
    ChannelList {
        anchors.fill: parent
        anchors.margins: Theme.margin
        history: archive
        emptyIcon: "video_library"
        emptyText: qsTr("The service keeps no videos.")
        Accessible.name: qsTr("Videos")
        onPicked: entry => Host.send("VIEWVIDEO", {title: entry.name, url: Site.playable(entry.url ?? "")})
    }
}
