pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "components/Format.js" as Format
import "shares"

// The window "APPSHCONF".
ScreenRoot {
    models: [conference]

    SharingConference { id: conference }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: 12

        RowLayout {
            Title {
                Layout.fillWidth: true
                text: conference.details.control === "control" ? qsTr("Sharing, with mouse and keyboard") : qsTr("Sharing, to view only")
            }
            Button {
                visible: conference.details.voice === "enabled"
                checkable: true
                iconName: "mic_off"
                text: qsTr("Mute")
                onToggled: conference.send(checked ? "MUTECONFCALL" : "UNMUTECONFCALL")
            }
            Button {
                fill: Theme.red
                text: qsTr("End for all")
                onClicked: conference.end()
            }
        }
        ListPane {
            Layout.fillWidth: true
            implicitHeight: Math.min(count, 4) * 6 * Theme.unit
            spacing: Theme.unit
            model: conference.parties
            Accessible.name: qsTr("Parties")

            delegate: PersonRow {
                required property var modelData

                width: ListView.view.width
                name: modelData.display
                lit: !conference.gone.includes(modelData.callid)
                detail: lit ? qsTr("Invited") : qsTr("Left")
            }
        }
        RowLayout {
            Title {
                Layout.fillWidth: true
                text: qsTr("Windows that they see")
            }
            IconButton {
                text: qsTr("Refresh")
                iconName: "refresh"
                onClicked: conference.refresh()
            }
        }
        ListPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: conference.applications
            emptyText: qsTr("No window is open.")
            Accessible.name: qsTr("Windows")

            delegate: CheckBox {
                required property var modelData

                width: ListView.view.width
                text: Format.windowTitle(Codec.fromBase64(modelData.name))
                checked: conference.shared.includes(modelData.appid)
                onToggled: conference.toggle(modelData.appid)
            }
        }
    }
}
