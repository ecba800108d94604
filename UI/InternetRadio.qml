import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "library"

// The window "IRADIO".
ScreenRoot {
    models: [stations]

    Catalogue { id: stations; name: "stations" }
    ColumnLayout {
        anchors.fill: parent

        TopBar {
            Title {
                Layout.fillWidth: true
                text: list.chosen < 0 ? qsTr("Choose a station") : qsTr("Tuned to %1").arg(list.chosenName)
            }
            Button {
                visible: list.chosen >= 0
                iconName: "stop"
                text: qsTr("Stop")
                onClicked: {
                    list.chosen = -1
                    Host.send("STOPINTERNETRADIO")
                }
            }
        }
        ChannelList {
            id: list
            Layout.margins: Theme.unit
            history: stations
            emptyIcon: "radio"
            emptyText: qsTr("The service lists no stations.")
            Accessible.name: qsTr("Stations")
            onPicked: entry => Host.send("PLAYINTERNETRADIO", {url: Site.playable(entry.url ?? "")})
        }
    }
}
