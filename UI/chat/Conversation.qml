import QtQuick
import iLumerio
import "../components"
import "../components/ChatText.js" as ChatText

// A chat with one contact.
QtObject {
    id: root

    required property ContactBook book
    property Transcript transcript: Transcript {}   // Until the contact is known.

    property string sipId
    property string name
    property string picture
    property string reportedPresence
    property bool blocked: false
    property bool stranger: false
    property bool peerTyping: false
    property var features: ({})
    property string featureBits
    property string notice

    readonly property string presence: reportedPresence || book.presenceOf(sipId) || "Online"
    readonly property bool online: presence !== "Offline"
    readonly property bool isTelephone: stranger && /^\+?\d+$/.test(sipId)
    readonly property bool mayWrite: isTelephone || !stranger && !blocked && allows("chat")

    // Runs while the peer has been told that we are typing.
    readonly property Timer typing: Timer {
        interval: 5000
        onTriggered: root.tellTyping(false)
    }
    // The peer's notice that they have stopped may be lost.
    readonly property Timer peerTypingExpiry: Timer {
        running: root.peerTyping
        interval: 90000
        onTriggered: root.peerTyping = false
    }

    signal focusWanted

    function allows(feature) {
        const bit = {chat: 0, call: 4, video: 6, filetransfer: 8, whiteboard: 9, appsharing: 10, audiostreaming: 12,
                     videostreaming: 13}[feature]
        return featureBits[bit] !== "0" && (features[feature]?.basic ?? "on") === "on"
    }

    function canStart(feature) { return online && !stranger && !blocked && allows(feature) }
    function start(command) {
        if (command === "STARTAPPSHARING") Requests.applicationsWanted(sipId)  // The main window shows the answer.
        else Host.send(command, {sipid: sipId})
    }
    function call() { Host.send("PLACECALL", {sipid: sipId, source: Host.windowName, video: "off"}) }
    function sayTone(tone) { say(ChatText.tonePrefix + tone) }
    function tellTyping(on) { Host.send("SHOWTYPING", {key: Host.windowName, status: on ? "on" : "off"}) }

    function say(text) {
        const index = transcript.add("mine", "", text)
        if (isTelephone) return Host.send("SMS", {buddy: sipId, imdata: Codec.toBase64(text)})
        const imdata = Codec.toBase64(ChatText.markup(text))
        transcript.sentLines.set(imdata, index)
        Host.send("IM", {buddy: sipId, imdata, buddy_offline: online ? "false" : "true"})
    }

    function noteTyping(on) {
        on = on && online && !stranger
        if (on !== typing.running) tellTyping(on)
        if (on) typing.restart(); else typing.stop()
    }

    function handleIMPARAMS(data) {
        sipId = data.buddy
        name = data.dinfo
        transcript = Chats.transcriptOf(sipId)
    }

    function handleIM(data) {
        peerTyping = false
        transcript.add("theirs", "", ChatText.plain(Codec.fromBase64(data.imdata)))
    }

    function handleIMOFFLINE(data) {
        const index = transcript.sentLines.get(data.imdata)
        const text = ChatText.plain(Codec.fromBase64(data.imdata))
        const lines = transcript
        WebService.call(lines, "storeOfflineMessage", {to: sipId, text}, (reply, error) => {
            if (error) lines.remark(index, qsTr("Not sent. %1").arg(error.message), true)
            else lines.keep(index, qsTr("Kept until %1 signs in").arg(name))
        })
    }

    // The main screen stores it, and says so if it cannot.
    function handleUDIM(data) {
        if (transcript.sentLines.has(data.imdata)) {
            transcript.remark(transcript.sentLines.get(data.imdata),
                              qsTr("Not delivered. Unless the main window says otherwise, it waits among their offline messages."), true)
        }
    }

    // "Blocked" is followed by "Offline", so only a sign of life lifts it.
    function handlePRESENCE(data) {
        if (data.sipid !== sipId) return
        if (data.State === "Blocked") {
            blocked = true
            return
        }
        reportedPresence = data.State
        if (online) blocked = stranger = false; else peerTyping = false
    }

    function handleSHOWTYPING(data) { peerTyping = data.mode === "on" }
    function handleFEATUREMAP(data) { featureBits = data.feature }
    function handleALLOWFEATURE(data) { features = data }
    function handleBUDDYCUSTOMPICPATH(data) { picture = data.path ? data.path + "?" + Date.now() : "" }
    function handleNOTABUDDY() { stranger = true }
    function handleBUDDYDELETED() { stranger = true }
    function handleSETFOCUS() { focusWanted() }
    function handlePLACECALLERROR() { notice = qsTr("You are in a call with them already.") }
    function handleUNABLETO() { notice = qsTr("The call cannot be placed now. End or hold your other calls, and try again.") }

    Component.onCompleted: Host.send("REFRESHALLOWFEATURE")
}
