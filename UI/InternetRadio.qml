import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "library"

// The window "IRADIO".
ScreenRoot {
    id: root

    // "connecting", "buffering", "playing", "unreachable", "nospeaker" or "ended"; empty while nothing is chosen.
    property string tuning: ""
    readonly property bool failed: ["unreachable", "nospeaker", "ended"].includes(tuning)

    models: [stations, root]

    function handleRADIOSTATE(data) {
        if (list.chosen >= 0) tuning = data.state
    }

    Catalogue { id: stations; name: "stations" }
    ColumnLayout {
        anchors.fill: parent

        TopBar {
            Title {
                Layout.fillWidth: true
                elide: Text.ElideRight
                text: list.chosen < 0 ? qsTr("Choose a station")
                    : root.tuning === "playing" ? qsTr("Tuned to %1").arg(list.chosenName)
                    : root.tuning === "buffering" ? qsTr("Buffering %1…").arg(list.chosenName)
                    : root.failed ? qsTr("%1 is not playing").arg(list.chosenName)
                    : qsTr("Connecting to %1…").arg(list.chosenName)
            }
            Button {
                visible: list.chosen >= 0
                iconName: "stop"
                text: qsTr("Stop")
                onClicked: {
                    list.chosen = -1
                    root.tuning = ""
                    Host.send("STOPINTERNETRADIO")
                }
            }
        }
        Banner {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.unit
            Layout.rightMargin: Theme.unit
            text: root.tuning === "unreachable"
                ? qsTr("The station cannot be reached, or sends nothing that can be played. Try again later, or choose another station.")
                : root.tuning === "nospeaker"
                ? qsTr("No speaker could be opened. Connect one or choose another in the preferences, then choose the station again.")
                : root.tuning === "ended" ? qsTr("The station has stopped sending. Choose it again, or choose another station.")
                : ""
        }
        Caption {
            Layout.leftMargin: 2 * Theme.unit
            visible: list.chosen >= 0 && !root.failed
            text: root.tuning === "playing" ? qsTr("Playing. Choose another station to switch.")
                : root.tuning === "buffering" ? qsTr("The station answers. The sound starts in a few seconds.")
                : qsTr("Reaching the station. This takes a few seconds.")
        }
        ChannelList {
            id: list
            Layout.margins: Theme.unit
            history: stations
            emptyIcon: "radio"
            emptyText: qsTr("The service lists no stations.")
            Accessible.name: qsTr("Stations")
            onPicked: entry => {
                root.tuning = "connecting"
                Host.send("PLAYINTERNETRADIO", {url: Site.playable(entry.url ?? "")})
            }
        }
    }
}
