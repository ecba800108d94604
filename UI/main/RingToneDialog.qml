import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// The sound that one contact's calls ring with.
Dialog {
    id: root

    property string sipId
    property string path

    function show(contact) {
        sipId = contact.sipId
        path = ""
        title = qsTr("Ring tone for %1").arg(contact.name)
        Host.send("GETRINGTONE", {sipid: sipId})
        open()
    }

    function handleRINGTONE(data) { path = data.ringtonepath }
    function handleGETRINGTONEFILE_RESPONSE(data) { path = data.file }

    text: path ? path.split("/").pop() : qsTr("The standard ring tone")
    acceptText: qsTr("Save")
    onAccepted: {
        Host.send("SETRINGTONE", {sipid: sipId, ringtonepath: path})
        close()
    }

    RowLayout {
        spacing: Theme.unit

        Button {
            text: qsTr("Choose a file")
            iconName: "music_note"
            onClicked: Host.send("GETRINGTONEFILE", {sipid: root.sipId})
        }
        Button {
            enabled: root.path !== ""
            text: qsTr("Use the standard")
            onClicked: root.path = ""
        }
    }
}
