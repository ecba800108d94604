import QtQuick
import "../components"

// The call window's last row: answering, ending, calling again.
Row {
    id: root

    required property Lines lines
    property string panel

    readonly property var line: lines.current
    readonly property bool ringing: line.phase === "ringing"
    readonly property bool ended: line.phase === "ended"

    signal forwardWanted

    spacing: 2 * Theme.unit

    RoundAction {
        visible: root.ringing
        size: 7 * Theme.unit
        fill: Theme.red
        text: qsTr("Decline")
        iconName: "call_end"
        onClicked: root.lines.end()
    }
    RoundAction {
        visible: root.ringing && !root.line.video
        size: 7 * Theme.unit
        on: root.panel === "transfer"
        text: qsTr("Forward")
        iconName: "phone_forwarded"
        onClicked: root.forwardWanted()
    }
    RoundAction {
        visible: root.ringing && Boolean(root.lines.talking)
        size: 7 * Theme.unit
        text: qsTr("Merge")
        iconName: "call_merge"
        onClicked: root.lines.send("MERGECALL")
    }
    RoundAction {
        visible: root.ringing
        size: 7 * Theme.unit
        fill: Theme.green
        text: qsTr("Answer")
        iconName: root.line.video ? "videocam" : "call"
        onClicked: root.lines.answer()
    }
    Button {
        visible: !root.ringing && !root.ended
        width: 20 * Theme.unit
        height: 5 * Theme.unit
        fill: Theme.red
        text: qsTr("Hang up")
        iconName: "call_end"
        onClicked: root.lines.end()
    }
    RoundAction {
        visible: root.ended && root.line.sipId !== ""
        size: 7 * Theme.unit
        fill: Theme.green
        text: root.line.incoming ? qsTr("Call back") : qsTr("Call again")
        iconName: "call"
        onClicked: root.lines.place(root.line.sipId)
    }
}
