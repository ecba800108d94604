import QtQuick
import iLumerio
import "../components"
import "../components/ChatText.js" as ChatText
import "../components/Format.js" as Format

// A group chat. Its `members` are the others: {sipid, status}, with the status Waiting, Joined, Left or Rejected.
QtObject {
    required property ContactBook book
    readonly property Transcript transcript: Transcript {}

    property string groupId
    property string hostId
    property bool hosting: false
    property bool joined: false
    property var members: []

    function send(command, data) { Host.send(command, Object.assign({groupchatid: groupId}, data)) }

    function join() {
        joined = true
        send("JOINGROUPCHAT")
    }

    function leave() {
        if (groupId) send(hosting ? "ENDGROUPCHAT" : joined ? "LEAVEGROUPCHAT" : "REJECTGROUPCHAT")
        groupId = ""
    }

    function say(text) {
        transcript.add("mine", "", text)
        send("SENDGROUPCHATIM", {imdata: ChatText.markup(text)})
    }

    function load(data) {
        groupId = data.groupchatid
        hostId = data.host
        joined = hosting = data.iamhost === "true"
        members = Format.list(data.participant)
    }

    function handleLOADGROUPCHATPARAMSSENDER(data) { load(data) }
    function handleLOADGROUPCHATPARAMSRECVER(data) { load(data) }
    function handleGROUPCHATIMRECEIVED(data) { transcript.add("theirs", book.nameOf(data.sipid), ChatText.plain(data.imdata)) }

    function handleGROUPCHATSTATUS(data) {
        members = members.map(member => member.sipid === data.sipid ? {sipid: data.sipid, status: data.status} : member)
        const sentence = {Joined: qsTr("%1 joined"), Left: qsTr("%1 left"), Rejected: qsTr("%1 declined")}[data.status]
        if (joined && sentence) transcript.addEvent(sentence.arg(book.nameOf(data.sipid)))
    }

    // Closing the window is leaving.
    Component.onDestruction: leave()
}
