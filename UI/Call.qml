import QtQuick
import QtQuick.Layouts
import "call"
import "components"

// The window "CALL": voice calls, audio conferences and video calls.
ScreenRoot {
    id: root

    // The client draws the video here, above the screen, so nothing else may reach into this place.
    readonly property rect videoPlace: Qt.rect(46, 353, 302, 190)

    readonly property var line: calls.current
    readonly property bool inCall: line.phase !== "ringing" && line.phase !== "ended"
    readonly property bool showsVideo: inCall && line.video
    readonly property bool showsParties: inCall && calls.isConference
    readonly property string situation: line.id + line.phase + line.video
    property string panel   // keypad, sound, invite, dial or transfer.

    function toggle(name) { panel = panel === name ? "" : name }

    models: [calls, contacts, devices]
    onSituationChanged: panel = ""
    onShowsVideoChanged: if (!showsVideo) devices.camera = ""
    onInCallChanged: if (!inCall) devices.microphone = ""
    Keys.onEscapePressed: event => {
        event.accepted = panel !== ""   // Else the window closes, once no call goes on.
        panel = ""
    }

    Lines { id: calls }
    ContactBook { id: contacts }

    ColumnLayout {
        x: Theme.margin
        y: Theme.margin
        width: root.width - 2 * x
        height: (root.showsVideo ? root.videoPlace.y : actions.y - Theme.unit) - y - Theme.margin
        spacing: Theme.unit

        OtherLines {
            Layout.fillWidth: true
            lines: calls
            book: contacts
        }
        DeviceNotice {
            id: devices
            Layout.fillWidth: true
        }
        Banner {
            Layout.fillWidth: true
            text: calls.notice
            dismissible: true
            onDismissed: calls.notice = ""
        }
        PersonRow {
            visible: !portrait.visible
            name: root.line.name
            picture: contacts.pictureOf(root.line.sipId)
            detail: calls.statusOf(root.line)
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: Theme.unit
            Layout.bottomMargin: Theme.unit

            Portrait {
                id: portrait
                anchors.fill: parent
                visible: root.panel === "" && !root.showsParties
                name: root.line.name
                picture: contacts.pictureOf(root.line.sipId)
                status: calls.statusOf(root.line)
                recording: root.line.recording
                waiting: root.line.phase === "ringing" || root.line.phase === "calling"
            }
            PartyList {
                anchors.fill: parent
                visible: root.panel === "" && root.showsParties
                model: root.line.parties
                book: contacts
            }
            Keypad {
                anchors.centerIn: parent
                visible: root.panel === "keypad"
                onPressed: digit => calls.send("DTMF", {digit})
            }
            SoundPanel {
                anchors.centerIn: parent
                width: root.videoPlace.width
                visible: root.panel === "sound"
                lines: calls
            }
            PersonPicker {
                readonly property var prompts: ({invite: qsTr("Whom to invite: a name or number"),
                                                 dial: qsTr("Whom to call: a name or number"),
                                                 transfer: qsTr("Who is to take the call: a name or number")})

                anchors.fill: parent
                visible: root.panel in prompts
                prompt: prompts[root.panel] ?? ""
                book: contacts
                excluded: calls.all.map(line => line.sipId).concat(calls.soleParty ? [calls.soleParty.sipId] : [])
                onPicked: sipId => {
                    const act = {invite: calls.addParty, dial: calls.place, transfer: calls.transfer}[root.panel]
                    root.panel = ""
                    act?.(sipId)
                }
            }
        }
        CallControls {
            Layout.alignment: Qt.AlignHCenter
            visible: root.inCall
            lines: calls
            panel: root.panel
            reachable: contacts.isOnline(root.line.sipId)
            onPanelToggled: name => root.toggle(name)
        }
    }
    Rectangle {
        x: root.videoPlace.x
        y: root.videoPlace.y
        width: root.videoPlace.width
        height: root.videoPlace.height
        visible: root.showsVideo
        color: "black"

        Placeholder {
            iconName: "videocam"
            text: qsTr("Waiting for the picture…")
        }
    }
    CallActions {
        id: actions
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (root.showsVideo ? 1 : root.inCall ? 3 : 5) * Theme.unit
        lines: calls
        panel: root.panel
        onForwardWanted: root.toggle("transfer")
    }
}
