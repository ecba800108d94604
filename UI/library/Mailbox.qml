import QtQuick
import iLumerio
import "../history"

// The voice or the video messages that wait at the service.
History {
    id: root

    required property string kind  // "voice" or "video".
    property string playing        // The id of the voice message that was started last.
    property real playedSince: 0   // When it began to sound, by Date.now(); 0 until then.
    property real played: 0        // Seconds of it so far.

    // A message is over once its length has been played: the client does not say when.
    readonly property Timer clock: Timer {
        interval: 200
        repeat: true
        running: root.playedSince > 0
        onTriggered: {
            root.played = (Date.now() - root.playedSince) / 1000
            const message = root.entries.find(entry => String(entry.id) === root.playing)
            if (message?.seconds > 0 && root.played >= message.seconds) root.stop()
        }
    }

    listMethod: "listMessages"
    listArguments: ({kind})
    listKey: "messages"
    countCommand: "SET" + kind.toUpperCase() + "MESSAGESCOUNT"

    function play(message) {
        stop()
        error = ""
        if (kind === "video") {
            Host.send("VIEWVIDEO", {title: qsTr("Video Message"), sipid: message.from, url: message.url})
        } else {
            playing = message.id
            Host.send("PLAYVOICEMSG", {id: playing})
        }
        if (message.unread) call("markMessageRead", {id: message.id}, () => {
            entries = entries.map(other => other.id === message.id ? Object.assign({}, other, {unread: false}) : other)
        })
    }

    function stop() {
        if (playing) Host.send("STOPPLAYVOICEMSG", {id: playing})
        playing = ""
        playedSince = 0
        played = 0
    }

    function discard(message) {
        if (kind === "voice") Host.send("DELETEVOICEMSG", {id: message.id})
        remove("deleteMessage", message.id)
    }

    function handleDOWNLOADVOICEMSG(data) {
        const message = entries.find(entry => String(entry.id) === data.id)
        if (message) call("getVoiceMessage", {id: message.id}, reply => {
            if (playing === data.id) Host.send("VOICEMSGDOWNLOADED", {id: data.id, vmdata: reply.data})
        })
    }

    function handleVOICEMSGPLAYING(data) {
        if (data.id === playing) playedSince = Date.now()
    }

    function handleVOICEMSGSTOPPED(data) {
        playing = ""
        playedSince = 0
        played = 0
        error = data.reason === "notwritten"
            ? qsTr("The message cannot be played: there is no room on the disk to keep it. Make room, then play it again.")
            : qsTr("The message cannot be played. Check the speaker in the preferences.")
    }

    function handleVOICEMESSAGEUPDATE() { load() }
    function handleVIDEOMESSAGEUPDATE() { load() }
}
