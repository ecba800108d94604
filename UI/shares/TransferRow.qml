import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// One item of Transfers.
TopBar {
    id: root

    required property string callId
    required property string peer
    required property string file
    required property string path
    required property string phase
    required property string amount
    required property string speed
    required property string size
    required property bool sending
    required property real fraction

    readonly property string status: ({
        offered: qsTr("%1 wants to send you this file"),
        waiting: qsTr("Waiting for %1 to accept"),
        running: sending ? qsTr("Sending to %1") : qsTr("Receiving from %1"),
        done: sending ? qsTr("Sent to %1") : qsTr("Received from %1"),
        declined: sending ? qsTr("Not sent to %1: declined, cancelled or unanswered") : qsTr("Not received from %1: declined or withdrawn"),
        stopped: qsTr("Not completed: cancelled, or the connection to %1 was lost"),
        full: qsTr("Not received from %1: the disk is full. Make room and ask them to send it again.")
    })[phase].arg(peer)

    signal opened

    function joined(parts) { return parts.filter(part => part !== "").join(" · ") }
    function send(command) { Host.send(command, {callid: callId}) }

    width: ListView.view.width
    implicitHeight: 10 * Theme.unit
    radius: Theme.radius

    Icon {
        name: root.phase === "done" ? "check_circle" : root.sending ? "file_upload" : "file_download"
        size: 24
        color: ["declined", "stopped", "full"].includes(root.phase) ? Theme.warning : Theme.accent
    }
    ColumnLayout {
        Layout.margins: Theme.unit
        spacing: Theme.unit / 2

        Label {
            Layout.fillWidth: true
            text: root.file
            elide: Text.ElideMiddle
            font.weight: Font.DemiBold
        }
        Caption {
            Layout.fillWidth: true
            text: root.joined(root.phase === "running" ? [root.status, root.amount, root.speed] : [root.status, root.size])
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: root.phase === "running"
            value: root.fraction
        }
    }
    Button {
        visible: root.phase === "offered"
        text: qsTr("Decline")
        onClicked: root.send("REJECTFILETRANSFER")
    }
    Button {
        visible: root.phase === "offered"
        fill: Theme.green
        text: qsTr("Accept")
        onClicked: root.send("ACCEPTFILETRANSFER")
    }
    Button {
        visible: root.phase === "waiting" || root.phase === "running"
        text: qsTr("Cancel")
        onClicked: root.send("ENDFILETRANSFER")
    }
    Button {
        visible: root.phase === "done"
        text: qsTr("Open")
        onClicked: root.opened()
    }
}
