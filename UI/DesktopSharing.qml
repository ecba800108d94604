import QtQuick
import iLumerio
import "components"

// The strip above a contact's desktop, in the windows "DSHARE.".
ScreenRoot {
    id: root

    property var request: ({sipid: ""})
    property bool started: false

    readyCommand: "SENDDESKTOPSHAREPARAMSNOWSENDER"
    models: [root, book]

    function handleLOADDESKTOPSHAREPARAMS(data) { request = data }
    function handleDESKTOPSHARESTARTED() { started = true }

    ContactBook { id: book }
    TopBar {
        anchors.fill: parent

        PersonRow {
            name: book.nameOf(root.request.sipid)
            picture: book.pictureOf(root.request.sipid)
            detail: root.started ? qsTr("You are viewing their desktop") : qsTr("Waiting for them to allow it…")
            lit: root.started
        }
        Button {
            fill: Theme.red
            text: root.started ? qsTr("Stop") : qsTr("Cancel")
            onClicked: Host.send("ENDDESKTOPSHARE", {callid: root.request.callid})
        }
    }
}
