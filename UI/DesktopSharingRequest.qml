import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"

// The window "DSREQUEST": a contact asks for the user's desktop.
ScreenRoot {
    id: root

    property var request: ({sipid: ""})
    property bool answered: false

    readyCommand: "SENDDESKTOPSHAREPARAMSNOWRECVER"
    models: [root, book]

    function handleLOADDESKTOPSHAREPARAMS(data) {
        request = data
        answered = false
    }

    function answer(command, mode) {
        answered = true
        Host.send(command, {sipid: request.sipid, callid: request.callid, mode})
    }

    // Closing the window declines, so that the contact is not left waiting.
    Component.onDestruction: if (request.callid && !answered) answer("REJECTDESKTOPSHARE")

    ContactBook { id: book }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 3 * Theme.unit

        PersonRow {
            name: book.nameOf(root.request.sipid)
            picture: book.pictureOf(root.request.sipid)
            detail: qsTr("Asks to see your desktop")
            size: 7 * Theme.unit
        }
        Label {
            Layout.fillWidth: true
            Layout.fillHeight: true
            muted: true
            wrapMode: Text.Wrap
            text: qsTr("They will see everything on your screen. With control they can use your mouse and keyboard too. You can stop at any time in the main window.")
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit

            Button {
                text: qsTr("Decline")
                onClicked: root.answer("REJECTDESKTOPSHARE")
            }
            Button {
                text: qsTr("Allow control")
                onClicked: root.answer("ACCEPTDESKTOPSHARE", "Full Control")
            }
            Button {
                fill: Theme.green
                text: qsTr("Allow viewing")
                onClicked: root.answer("ACCEPTDESKTOPSHARE", "View Only")
            }
        }
    }
}
