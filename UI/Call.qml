import QtQuick
import QtQuick.Layouts
import iLumerio
import "call"
import "components"

// The window "CALL": voice calls, audio conferences and video calls.
ScreenRoot {
    id: root

    // The client draws the video here, above the screen, so nothing else may reach into this place. It places it
    // where the window of its first size has it, and moves it where the window has grown to show it.
    readonly property size designedSize: Qt.size(405, 600)
    readonly property rect designedVideo: Qt.rect(46, 353, 302, 190)
    readonly property rect designedOwnVideo: Qt.rect(46, 483, 80, 60)     // In the peer's lower left corner.
    property bool fullScreen: false
    readonly property rect videoPlace: fullScreen ? Qt.rect(0, 0, width, actions.y - Theme.unit)
        : Qt.rect(designedVideo.x, designedVideo.y, designedVideo.width + Math.max(0, width - designedSize.width),
                  designedVideo.height + Math.max(0, height - designedSize.height))
    // Why the peer's picture is missing: "" while it may still come, "silent" once the peer's port says that it sends
    // none, and "late" when no such word came but no picture either, as through a relay, which passes no word.
    property string noPicture: ""

    readonly property var line: calls.current
    readonly property bool inCall: line.phase !== "ringing" && line.phase !== "ended"
    readonly property bool showsVideo: inCall && line.video
    readonly property bool showsParties: inCall && calls.isConference
    readonly property string situation: line.id + line.phase + line.video
    property string panel   // keypad, sound, invite, dial or transfer.

    function toggle(name) { panel = panel === name ? "" : name }

    models: [calls, contacts, devices, peer]
    onSituationChanged: panel = ""
    onShowsVideoChanged: {
        if (showsVideo) return
        noPicture = ""
        devices.camera = ""
        devices.cameraFound = true
        fullScreen = false
    }
    onVideoPlaceChanged: Host.send("MOVEVIDEO", {left: designedVideo.x, top: designedVideo.y, width: designedVideo.width,
                                                 height: designedVideo.height, toleft: Math.round(videoPlace.x),
                                                 totop: Math.round(videoPlace.y), towidth: Math.round(videoPlace.width),
                                                 toheight: Math.round(videoPlace.height)})
    onFullScreenChanged: Host.send("FULLSCREEN", {on: fullScreen})
    onInCallChanged: if (!inCall) devices.microphone = ""
    Keys.onEscapePressed: event => {
        event.accepted = panel !== ""   // Else the window closes, once no call goes on.
        panel = ""
    }

    Lines { id: calls }
    QtObject {
        id: peer

        // Not after the video has gone: a word still on its way would then speak of the next call.
        function handlePEERSENDSNOVIDEO() { if (root.showsVideo) root.noPicture = "silent" }
    }
    Timer {
        interval: 8000
        running: root.showsVideo && root.line.phase === "connected" && root.noPicture === ""
        onTriggered: root.noPicture = "late"
    }
    Shortcut {
        sequence: "Escape"
        enabled: root.fullScreen
        onActivated: root.fullScreen = false
    }
    ContactBook { id: contacts }

    ColumnLayout {
        x: Theme.margin
        y: Theme.margin
        width: root.width - 2 * x
        height: (root.showsVideo ? root.videoPlace.y : actions.y - Theme.unit) - y - Theme.margin
        visible: !root.fullScreen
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
            iconName: calls.isConference ? "group" : ""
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
                width: root.designedVideo.width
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
            cameraFound: devices.cameraFound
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

        // Above the user's own picture.
        Item {
            width: parent.width
            height: parent.height * (root.designedOwnVideo.y - root.designedVideo.y) / root.designedVideo.height

            Placeholder {
                readonly property string peerName: root.line.name || root.line.sipId

                iconName: root.noPicture ? "videocam_off" : "videocam"
                text: root.noPicture === "silent" ? qsTr("%1 sends no picture: their camera is off, or they have none.").arg(peerName)
                    : root.noPicture === "late" ? qsTr("No picture has come from %1 yet. Their camera may be off.").arg(peerName)
                    : qsTr("Waiting for the picture…")
            }
        }
        MouseArea {
            anchors.fill: parent
            onDoubleClicked: root.fullScreen = !root.fullScreen
        }
    }
    IconButton {
        anchors.right: parent.right
        anchors.rightMargin: Theme.margin
        anchors.verticalCenter: actions.verticalCenter
        visible: root.showsVideo
        iconName: root.fullScreen ? "fullscreen_exit" : "fullscreen"
        text: root.fullScreen ? qsTr("Leave full screen") : qsTr("Full screen")
        onClicked: root.fullScreen = !root.fullScreen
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
