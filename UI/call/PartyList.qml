pragma ComponentBehavior: Bound
import QtQuick
import iLumerio
import "../components"

// Who is in an audio conference.
ListPane {
    id: root

    required property ContactBook book

    spacing: Theme.unit
    Accessible.name: qsTr("Parties")

    delegate: PersonRow {
        id: row

        required property var modelData

        width: root.width
        name: modelData.name
        picture: root.book.pictureOf(modelData.sipId)
        lit: modelData.phase === "joined"
        detail: ({calling: qsTr("Calling…"), joined: qsTr("Joined"), absent: qsTr("Did not join"), left: qsTr("Left")})[modelData.phase]

        IconButton {
            visible: row.modelData.phase === "calling" || row.modelData.phase === "joined"
            text: qsTr("Hang up on %1").arg(row.name)
            iconName: "call_end"
            onClicked: Host.send("ENDCALL", {callid: row.modelData.id})
        }
    }
}
