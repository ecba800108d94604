import QtQuick
import iLumerio
import "../history"

// The voice or the video messages that wait at the service.
History {
    id: root

    required property string kind  // "voice" or "video".
    property string playing        // The id of the voice message that was started last.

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

    function handleVOICEMSGSTOPPED(data) {
        playing = ""
        error = data.reason === "notwritten"
            ? qsTr("The message cannot be played: there is no room on the disk to keep it. Make room, then play it again.")
            : qsTr("The message cannot be played. Check the speaker in the preferences.")
    }

    function handleVOICEMESSAGEUPDATE() { load() }
    function handleVIDEOMESSAGEUPDATE() { load() }
}
