import QtQuick
import iLumerio

// What the user is showing or streaming to others. These have no window of their own on this side.
SessionModel {
    required property Contacts contacts
    property var running: []  // {callId, icon, text, stop, over}

    onEnded: running = []

    // `over` says that it has ended without the user's Stop. The client does not tell whether the other side declined
    // or stopped it, it finished, or the connection was lost.
    function add(data, icon, pattern, stop, over) {
        const name = contacts.describe(data.sipid).name
        remove(data)
        running = running.concat({callId: data.callid, icon, stop, text: pattern(name), over: over(name)})
    }

    function remove(data) { running = running.filter(share => share.callId !== data.callid) }

    function end(data) {
        const share = running.find(share => share.callId === data.callid)
        if (!share) return
        remove(data)
        session.warn(share.over)
    }

    function stop(share) {
        Host.send(share.stop, {callid: share.callId})
        remove({callid: share.callId})
    }

    function handleAPPSHARESTARTED(data) {
        add(data, "web_asset", name => qsTr("Sharing a window with %1").arg(name), "STOPAPPSHARE",
            name => qsTr("%1 no longer sees your window.").arg(name))
    }
    function handleDESKTOPSHARESTARTED(data) {
        add(data, "screen_share", name => qsTr("%1 sees your desktop").arg(name), "ENDDESKTOPSHARE",
            name => qsTr("%1 no longer sees your desktop.").arg(name))
    }
    function handleALBUMSHARESTARTED(data) {
        add(data, "photo_library", name => qsTr("Showing %1 to %2").arg(data.file).arg(name), "STOPALBUMSHARING",
            name => qsTr("%1 no longer sees %2.").arg(name).arg(data.file))
    }
    function handleAUDIOSTREAMINGPARAMS(data) { addStream(data, "music_note", "STOPAUDIOSTREAMING") }
    function handleVIDEOSTREAMINGPARAMS(data) { addStream(data, "movie", "STOPVIDEOSTREAMING") }

    function addStream(data, icon, stop) {
        add(data, icon, name => qsTr("Streaming %1 to %2").arg(data.file).arg(name), stop,
            name => qsTr("The stream of %1 to %2 has ended.").arg(data.file).arg(name))
    }

    function handleAPPSHAREENDED(data) { end(data) }
    function handleDESKTOPSHAREENDED(data) { end(data) }
    function handleALBUMSHARESTOPPED(data) { end(data) }
    function handleAUDIOSTREAMINGSTOPPED(data) { end(data) }
    function handleVIDEOSTREAMINGSTOPPED(data) { end(data) }
    function handleREMOVEACTIVESHAREENTRY(data) { remove(data) }
}
