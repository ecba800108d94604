import QtQuick
import iLumerio

// A video conference, as its host or as a guest. A party's index is its tile; the host has the first. Its `phase` is
// invited, joined, absent or left.
QtObject {
    property string conferenceId
    property var parties: []
    property bool hosting: false
    property bool ringing: false
    // A guest's call to the host mutes only once it is up; the host's conference mutes also who joins later.
    property bool connected: false
    readonly property bool canMute: hosting || connected
    property bool muted: false
    property int micVolume
    property int speakerVolume

    // A conference starts afresh, also in a window that an earlier one left open: a guest's window stays when its
    // call to the host is ended from elsewhere, as by blocking the host.
    function load(data, host) {
        hosting = host
        ringing = !host
        connected = false
        muted = false
        conferenceId = data.confid
        micVolume = Number(data.mic)
        speakerVolume = Number(data.spkr)
        parties = [0, 1, 2, 3].map(index => {
            const party = data["party" + index]
            return party && {sipId: party.sipid, callId: party.callid, name: party.display, phase: index ? "invited" : "joined"}
        })
    }

    function mark(key, value, joined) {
        const phaseOf = party => joined ? "joined" : party.phase === "invited" ? "absent" : "left"
        parties = parties.map(party => party?.[key] === value ? Object.assign({}, party, {phase: phaseOf(party)}) : party)
    }

    function send(command) { Host.send(command, {confid: conferenceId}) }
    function leave() { send(hosting ? "ENDVIDEOCONF" : ringing ? "REJECTVIDEOCONF" : "ENDVIDEOCONF2") }

    function accept() {
        ringing = false
        send("ACCEPTVIDEOCONF")
    }

    // A guest has no conference of its own, only its call to the host, whose id the invitation gave.
    function mute(on) {
        if (!canMute) return
        muted = on
        if (hosting) send(on ? "VIDEOCONFMUTE" : "VIDEOCONFUNMUTE")
        else Host.send(on ? "MUTECALL" : "UNMUTECALL", {callid: conferenceId})
    }

    function handleVIDEOCONFPARAMS(data) { load(data, true) }
    function handleVIDEOCONFPARAMSRX(data) { load(data, false) }

    // For a guest, the conference's id is its own call's.
    function handleVIDEOCONFCONNECTED(data) {
        if (data.callid === conferenceId) connected = true
        else mark("callId", data.callid, true)
    }
    function handleVIDEOCONFLEFT(data) { mark("callId", data.callid, false) }
    function handleVIDEOCONFCONNECTED2(data) { mark("name", data.dinfo, true) }
    function handleVIDEOCONFLEFT2(data) { mark("name", data.dinfo, false) }
}
