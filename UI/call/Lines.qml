import QtQuick
import iLumerio
import "../components/Format.js" as Format

// The calls of the call window. A line is one call, or an audio conference with its `parties`. Its `phase` is ringing,
// calling, connected, held, transferring or ended. Lines are replaced, never changed, so that bindings follow them.
QtObject {
    id: root

    property var all: []
    property string chosenId
    property var last: make({phase: "ended"})
    property var beforeTransfer: ({})      // By call id: what to show again if the transfer fails.
    property string notice
    property var features: ({})
    property int micVolume
    property int speakerVolume
    property real now: Date.now()

    readonly property var current: find(chosenId) ?? all[0] ?? last
    readonly property var others: all.filter(line => line.id !== current.id)
    readonly property var talking: all.find(line => line.phase === "connected")
    readonly property bool isConference: current.parties.length > 0
    // The one who is still in a conference that the others did not join or have left; one can invite again.
    readonly property var soleParty: {
        const present = current.parties.filter(party => party.phase === "joined" || party.phase === "calling")
        return present.length === 1 && present[0].phase === "joined" ? present[0] : null
    }

    readonly property Timer clock: Timer {
        running: root.all.length > 0
        interval: 500
        repeat: true
        onTriggered: root.now = Date.now()
    }

    function make(values) {
        return Object.assign({id: "", sipId: "", name: "", phase: "calling", incoming: false, video: false, since: 0,
                              muted: false, music: false, cameraOff: false, recording: "", parties: []}, values)
    }

    function find(id) { return all.find(line => line.id === id) }
    function change(id, values) { all = all.map(line => line.id === id ? Object.assign({}, line, values) : line) }

    function add(values) {
        notice = ""
        all = all.concat([make(values)])
        chosenId = values.id
    }

    function remove(id) {
        const line = find(id)
        if (!line) return
        // The clock may be half a second behind, and the call log counts to the end.
        now = Date.now()
        last = Object.assign({}, line, {phase: "ended", outcome: outcomeOf(line), video: false, recording: ""})
        all = all.filter(other => other.id !== id)
    }

    function elapsed(line) { return Format.duration(Math.max(0, now - line.since) / 1000) }

    function outcomeOf(line) {
        if (line.phase === "transferring") return qsTr("Call transferred")
        if (line.since > 0) return qsTr("Call ended · %1").arg(elapsed(line))
        if (line.incoming) return line.endedHere ? qsTr("Call declined") : qsTr("Missed call")
        return line.endedHere ? qsTr("Call cancelled") : qsTr("The call was declined or not answered")
    }

    function statusOf(line) {
        switch (line.phase) {
        case "ringing":
            return line.video ? qsTr("Incoming video call")
                 : line.invitation === "true" ? qsTr("Invites you to a conference") : qsTr("Incoming call")
        case "calling": return line.incoming ? qsTr("Connecting…") : qsTr("Calling…")
        // A guest learns only who hosts the conference that it was invited into.
        case "connected":
            return line.invitation === "true" ? qsTr("In a conference hosted by %1 · %2").arg(line.name).arg(elapsed(line))
                 : qsTr("Connected · %1").arg(elapsed(line))
        case "held": return qsTr("On hold")
        case "transferring": return qsTr("Transferring…")
        default: return line.outcome ?? qsTr("No call")
        }
    }

    function send(command, data) { Host.send(command, Object.assign({callid: current.id}, data)) }
    function place(sipId) { Host.send("PLACECALL", {sipid: sipId, source: "CALL", video: "off"}) }
    // From a conference of one, its call goes into a new conference, which takes the old one's place.
    function addParty(sipId) {
        const party = soleParty
        if (!party) return send("ADDPARTYTOCALL", {sipid: current.sipId, party: sipId})
        if (current.muted) mute(false)
        all = all.filter(line => line.id !== current.id)
        Host.send("ADDPARTYTOCALL", {callid: party.id, sipid: party.sipId, party: sipId})
    }
    function hold(on) { send(on ? "HOLDCALL" : "UNHOLDCALL") }

    function answer() {
        send("ACCEPTCALL", {sipid: current.sipId, video: current.video ? "on" : "off", partyofaudioconf: current.invitation})
    }

    function end() {
        change(current.id, {endedHere: true})
        if (isConference) Host.send("ENDCONFCALL", {confid: current.id})
        else send(current.phase === "ringing" ? "REJECTCALL" : "ENDCALL")
    }

    function mute(on) {
        if (isConference) Host.send(on ? "MUTECONFCALL" : "UNMUTECONFCALL", {confid: current.id})
        else send(on ? "MUTECALL" : "UNMUTECALL")
        change(current.id, {muted: on})
    }

    function playMusic(on) {
        send(on ? "STARTMUSICONHOLD" : "STOPMUSICONHOLD")
        change(current.id, {music: on})
    }

    function showCamera(on) {
        send(on ? "RESUMEVIDEOCALL" : "PAUSEVIDEOCALL")
        change(current.id, {cameraOff: !on})
    }

    // A call that still rings is redirected; one in progress is handed over.
    function transfer(sipId) {
        const ringing = current.phase === "ringing"
        beforeTransfer[current.id] = current
        if (ringing) change(current.id, {phase: "transferring"})
        send(ringing ? "TRANSFERCALL" : "TRANSFERCALL2", {sipid: sipId})
    }

    // A voice recording starts only when the user has chosen its file.
    function startRecording() {
        if (!current.video) return send("AUDIOCALLRECORDSTART", {sipid: current.sipId})  // Whose call, for its name.
        send("RECORDVIDEOCALLBEGIN")
        change(current.id, {recording: "video"})
    }

    function stopRecording() {
        send(current.recording === "video" ? "RECORDVIDEOCALLEND" : "AUDIOCALLRECORDSTOP")
        change(current.id, {recording: ""})
    }

    function pauseRecording(on) {
        send(on ? "AUDIOCALLRECORDPAUSE" : "AUDIOCALLRECORDRESUME")
        change(current.id, {recording: on ? "paused" : "voice"})
    }

    function connect(id) {
        const line = find(id)
        now = Date.now()
        if (line) change(id, {phase: "connected", since: line.since || now})
    }

    function handleCALLPARAMS(data) {
        micVolume = Number(data.mic)
        speakerVolume = Number(data.spkr)
    }

    // Comes again when a call is answered here, before or after CALLCONNECTED.
    function handleNEWCALL(data) {
        const known = find(data.callid)
        const incoming = data.toast === "true"
        if (!known) {
            add({id: data.callid, sipId: data.sipid, name: data.display, video: data.video === "on", incoming,
                 phase: incoming ? "ringing" : "calling", invitation: data.partyofaudioconf})
        } else if (known.phase === "ringing") {
            change(known.id, {phase: "calling"})
        }
    }

    function handleNEWAUDIOCONF(data) {
        const parties = Format.list(data.party).map(party => ({id: party.callid, sipId: party.sipid, name: party.display,
                                                               phase: "calling"}))
        add({id: data.confid, name: qsTr("Conference"), parties})
    }

    function handleCONFCALL(data) {
        const conference = find(data.confid)
        if (!conference) return
        const phaseOf = party => data.state === "joined" ? "joined" : party.phase === "calling" ? "absent" : "left"
        change(conference.id, {parties: conference.parties.map(
            party => party.id === data.callid ? Object.assign({}, party, {phase: phaseOf(party)}) : party)})
        if (data.state === "joined") connect(conference.id)
    }

    function handleCALLTRANSFERFAILED(data) {
        if (beforeTransfer[data.callid]) change(data.callid, Object.assign({}, beforeTransfer[data.callid], {phase: "held"}))
        notice = qsTr("The call could not be transferred. You are still in it.")
    }

    function handleVIDEODROPPED(data) {
        if (current.id === data.callid && current.recording === "video") stopRecording()
        change(data.callid, {video: false, cameraOff: false})
        notice = data.error === "true" ? qsTr("Video could not be added. The call goes on with sound.") : ""
    }

    // A hold and a resume give the call its microphone back, without silence or music.
    function handleCALLCONNECTED(data) { connect(data.callid) }
    function handleCALLUNHELD(data) {
        change(data.callid, {muted: false, music: false})
        connect(data.callid)
    }
    function handleCALLHELD(data) { change(data.callid, {phase: "held", muted: false, music: false}) }
    function handleCALLENDED(data) {
        const line = find(data.callid)
        if (line && data.reason === "lost") {
            notice = qsTr("The connection to %1 was lost, so the call has ended.").arg(line.name || line.sipId)
        }
        remove(data.callid)
    }
    function handleCONFCALLENDED(data) { remove(data.confid) }
    function handleCALLTRANSFERRING(data) { change(data.callid, {phase: "transferring"}) }
    function handleCALLISBEINGTRANSFERRED() { notice = qsTr("You are being transferred to %1.").arg(current.name) }
    function handleSWITCHTOVIDEOMODE(data) { change(data.callid, {video: true}) }
    function handleAUDIOCALLRECORDSTARTED(data) { change(data.callid, {recording: "voice"}) }
    function handleAUDIOCALLRECORDFAILED(data) {
        if (data.reason !== "notwritten" && data.reason !== "diskfull")
            return notice = qsTr("Only one call can be recorded at a time.")
        // The engine has stopped both halves of a video call's recording, whichever line is shown.
        change(data.callid, {recording: ""})
        notice = data.reason === "diskfull"
                ? qsTr("The recording stopped because the disk is full. What was recorded until then is kept. Make room on the disk to record again.")
                : qsTr("The call is not being recorded: its file cannot be written. Make room on the disk, or choose another place.")
    }
    function handlePLACECALLERROR() { notice = qsTr("You are in a call with them already.") }
    function handleALLOWFEATURE(data) { features = data }

    function handleUNABLETO(data) {
        const name = current.name || current.sipId
        notice = {
            hold: qsTr("This call cannot be put on hold: only a call with a contact who is online can."),
            resume: qsTr("The call stays on hold: it can be resumed once %1 is online and no other call is going on.")
                .arg(name)
        }[data.feature] ?? qsTr("The call cannot be placed. Check that they are online; a number needs a dial-out account.")
    }
}
