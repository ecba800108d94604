import QtQuick
import iLumerio

// What the user is showing or streaming to others. These have no window of their own on this side.
SessionModel {
    required property Contacts contacts
    property var running: []  // {callId, icon, text, stop}

    onEnded: running = []

    function add(data, icon, pattern, stop) {
        const name = contacts.describe(data.sipid).name
        remove(data)
        running = running.concat({callId: data.callid, icon, stop, text: pattern(name)})
    }

    function remove(data) { running = running.filter(share => share.callId !== data.callid) }

    function stop(share) {
        Host.send(share.stop, {callid: share.callId})
        remove({callid: share.callId})
    }

    function handleAPPSHARESTARTED(data) { add(data, "web_asset", name => qsTr("Sharing a window with %1").arg(name), "STOPAPPSHARE") }
    function handleDESKTOPSHARESTARTED(data) { add(data, "screen_share", name => qsTr("%1 sees your desktop").arg(name), "ENDDESKTOPSHARE") }
    function handleALBUMSHARESTARTED(data) { add(data, "photo_library", name => qsTr("Showing %1 to %2").arg(data.file).arg(name), "STOPALBUMSHARING") }
    function handleAUDIOSTREAMINGPARAMS(data) { add(data, "music_note", name => qsTr("Streaming %1 to %2").arg(data.file).arg(name), "STOPAUDIOSTREAMING") }
    function handleVIDEOSTREAMINGPARAMS(data) { add(data, "movie", name => qsTr("Streaming %1 to %2").arg(data.file).arg(name), "STOPVIDEOSTREAMING") }

    function handleAPPSHAREENDED(data) { remove(data) }
    function handleDESKTOPSHAREENDED(data) { remove(data) }
    function handleALBUMSHARESTOPPED(data) { remove(data) }
    function handleAUDIOSTREAMINGSTOPPED(data) { remove(data) }
    function handleVIDEOSTREAMINGSTOPPED(data) { remove(data) }
    function handleREMOVEACTIVESHAREENTRY(data) { remove(data) }
}
