import QtQuick
import iLumerio
import "../components/Format.js" as Format

// The files on their way, newest first. A phase is "offered", "waiting", "running", "done", "declined", "stopped" or
// "full", when there was no room on the disk for a file that we received.
QtObject {
    readonly property ListModel items: ListModel {}
    property string error
    // By call id, the time and the bytes done of the progress event from which the speed is measured.
    property var marks: ({})

    function rowOf(callId) {
        for (let row = 0; row < items.count; ++row) {
            if (items.get(row).callId === callId) return row
        }
        return -1
    }

    function phaseOf(data, known) {
        const buttons = Format.list(data.buttons.name)
        if (buttons.includes("Accept")) return "offered"
        if (buttons.includes("Open")) return "done"
        if (buttons.includes("Cancel")) return known ? "running" : "waiting"
        if (data.error === "diskfull") return "full"
        return known?.phase === "waiting" || known?.phase === "offered" ? "declined" : "stopped"
    }

    function handleFILETRANSFERITEM(data) {
        const row = rowOf(data.callid)
        const phase = phaseOf(data, row < 0 ? null : items.get(row))
        if (row < 0) {
            items.insert(0, {callId: data.callid, peer: data.display, file: data.filename.split("/").pop(), phase,
                             path: data.filepath, sending: data.direction === "Sending", fraction: 0, amount: "",
                             speed: "", size: data.size ? Format.size(Number(data.size)) : ""})
        } else {
            items.set(row, data.filepath.startsWith("/") ? {phase, path: data.filepath} : {phase})
        }
    }

    function handleFILETRANSFERPROGRESS(data) {
        const row = rowOf(data.callid)
        if (row < 0) return
        const done = Number(data.progress.done), now = Date.now(), mark = marks[data.callid]
        const change = {fraction: data.progress.percentage / 100, amount: data.progress.text}
        // Progress comes about once a second; a shorter span would measure little but the timing of events.
        if (!mark || now - mark.time >= 500) {
            if (mark) change.speed = Format.size(Math.max(0, done - mark.done) * 1000 / (now - mark.time)) + "/s"
            marks[data.callid] = {time: now, done}
        }
        items.set(row, change)
    }

    function handleOPENFILEERROR(data) { error = data.error }

    function open(path) {
        error = ""
        Host.sendXml("OPENFILE", "<filepath>" + path + "</filepath>")
    }
}
