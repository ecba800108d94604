import QtQuick
import "../components"

// What can be done during the current call.
Grid {
    id: root

    required property Lines lines
    property string panel
    // Only a call with a contact who is online can be held, handed over or given video: never one with a number.
    property bool reachable
    // Without a camera there is nothing to hide.
    property bool cameraFound: true

    readonly property var line: lines.current
    readonly property bool live: line.phase === "connected"
    readonly property bool held: line.phase === "held"
    readonly property bool voice: !line.video && !lines.isConference
    readonly property bool alone: lines.others.length === 0

    // The panel that is open already is to be closed.
    signal panelToggled(string name)

    columns: line.video ? 5 : 4
    rowSpacing: 12
    columnSpacing: line.video ? 0 : Theme.unit

    RoundAction {
        enabled: root.live
        on: root.line.muted
        text: on ? qsTr("Unmute") : qsTr("Mute")
        iconName: on ? "mic_off" : "mic"
        onClicked: root.lines.mute(!on)
    }
    RoundAction {
        visible: root.line.video
        enabled: root.live && root.cameraFound
        on: root.line.cameraOff
        text: on ? qsTr("Show me") : qsTr("Hide me")
        iconName: on ? "visibility_off" : "visibility"
        onClicked: root.lines.showCamera(on)
    }
    RoundAction {
        visible: root.voice && (root.reachable || root.held)
        enabled: root.live || root.held && !root.lines.talking
        on: root.held
        text: on ? qsTr("Resume") : qsTr("Hold")
        iconName: on ? "play_arrow" : "pause"
        onClicked: root.lines.hold(!on)
    }
    RoundAction {
        visible: root.voice
        enabled: root.live
        on: root.panel === "keypad"
        text: qsTr("Keypad")
        iconName: "dialpad"
        onClicked: root.panelToggled("keypad")
    }
    RoundAction {
        visible: !root.lines.isConference && (root.reachable || root.line.video)
        enabled: root.live && root.alone
        text: root.line.video ? qsTr("Stop video") : qsTr("Add video")
        iconName: root.line.video ? "videocam_off" : "videocam"
        onClicked: root.lines.send(root.line.video ? "REMOVEVIDEOFROMCALL" : "ADDVIDEOTOCALL")
    }
    RoundAction {
        visible: (root.voice || Boolean(root.lines.soleParty)) && root.alone
        enabled: root.live || root.held
        on: root.panel === "invite" || root.panel === "dial"
        text: root.held ? qsTr("New call") : qsTr("Invite")
        iconName: root.held ? "add_call" : "person_add"
        onClicked: root.panelToggled(root.held ? "dial" : "invite")
    }
    RoundAction {
        visible: root.voice && !root.alone
        enabled: Boolean(root.lines.talking) && root.lines.all.some(other => other.phase === "held")
        text: qsTr("Merge")
        iconName: "call_merge"
        onClicked: root.lines.send("LINKCALLS")
    }
    RoundAction {
        visible: root.voice && root.reachable
        enabled: root.live || root.held
        on: root.panel === "transfer"
        text: qsTr("Transfer")
        iconName: "phone_forwarded"
        onClicked: root.panelToggled("transfer")
    }
    RoundAction {
        visible: !root.lines.isConference
        enabled: root.live || on
        on: root.line.recording !== ""
        text: on ? qsTr("Stop") : qsTr("Record")
        iconName: on ? "stop" : "fiber_manual_record"
        onClicked: on ? root.lines.stopRecording() : root.lines.startRecording()
    }
    RoundAction {
        on: root.panel === "sound"
        text: qsTr("Sound")
        iconName: "volume_up"
        onClicked: root.panelToggled("sound")
    }
}
