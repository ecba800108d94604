import QtQuick
import iLumerio

// What the user is showing or streaming to others. These have no window of their own on this side.
SessionModel {
    required property Contacts contacts
    property var running: []  // {callId, icon, text, stop, over, lost}

    onEnded: running = []

    // `over` says that it has ended without the user's Stop: the other side declined or stopped it, or it finished.
    // `lost`, where given, says that the connection to the other side broke, and `unplayable` that the other side
    // cannot play what is streamed.
    function add(data, icon, pattern, stop, over, lost, unplayable) {
        const name = contacts.describe(data.sipid).name
        remove(data)
        running = running.concat({callId: data.callid, icon, stop, text: pattern(name), over: over(name),
                                  lost: lost ? lost(name) : over(name),
                                  unplayable: unplayable ? unplayable(name) : over(name)})
    }

    function remove(data) { running = running.filter(share => share.callId !== data.callid) }

    function end(data) {
        const share = running.find(share => share.callId === data.callid)
        if (!share) return
        remove(data)
        if (data.reason === "lost") session.warn(share.lost)
        else if (data.reason === "unplayable") session.warn(share.unplayable)
        else session.inform(share.over)
    }

    function stop(share) {
        Host.send(share.stop, {callid: share.callId})
        remove({callid: share.callId})
    }

    function handleAPPSHARESTARTED(data) {
        add(data, "web_asset", name => qsTr("Sharing a window with %1").arg(name), "STOPAPPSHARE",
            name => qsTr("%1 no longer sees your window.").arg(name),
            name => qsTr("The connection to %1 was lost, so your window is no longer shown.").arg(name))
    }
    function handleDESKTOPSHARESTARTED(data) {
        add(data, "screen_share", name => qsTr("%1 sees your desktop").arg(name), "ENDDESKTOPSHARE",
            name => qsTr("%1 no longer sees your desktop.").arg(name),
            name => qsTr("The connection to %1 was lost, so your desktop is no longer shown.").arg(name))
    }
    function handleALBUMSHARESTARTED(data) {
        add(data, "photo_library", name => qsTr("Showing %1 to %2").arg(data.file).arg(name), "STOPALBUMSHARING",
            name => qsTr("%1 no longer sees %2.").arg(name).arg(data.file))
    }
    function handleAUDIOSTREAMINGPARAMS(data) { addStream(data, "music_note", "STOPAUDIOSTREAMING") }
    function handleVIDEOSTREAMINGPARAMS(data) {
        addStream(data, "movie", "STOPVIDEOSTREAMING", name => qsTr(
            "%1 cannot be streamed to %2: only MPEG, AVI, QuickTime, WAVE and Windows Media films can.")
            .arg(data.file).arg(name))
    }

    // Only a film can be found unplayable.
    function addStream(data, icon, stop, unplayable) {
        add(data, icon, name => qsTr("Streaming %1 to %2").arg(data.file).arg(name), stop,
            name => qsTr("The stream of %1 to %2 has ended.").arg(data.file).arg(name), null, unplayable)
    }

    function handleAPPSHAREENDED(data) { end(data) }
    function handleDESKTOPSHAREENDED(data) { end(data) }
    function handleALBUMSHARESTOPPED(data) { end(data) }
    function handleAUDIOSTREAMINGSTOPPED(data) { end(data) }
    function handleVIDEOSTREAMINGSTOPPED(data) { end(data) }
    function handleREMOVEACTIVESHAREENTRY(data) { remove(data) }
}
