import QtQuick
import iLumerio
import "../components/Format.js" as Format

// The host's side of applications shared with several contacts.
QtObject {
    id: root

    property var details: ({})
    property var parties: []       // {sipid, callid, display}
    property var gone: []          // Call ids.
    property var applications: []  // {appid, name}, the name in base64.
    property var shared: []        // Application ids.

    property bool ended: false

    // An empty list is never sent, so once none has come within this while there is no window left to list.
    readonly property Timer unlisted: Timer {
        interval: 400
        onTriggered: root.applications = []
    }

    function refresh() {
        unlisted.restart()
        Host.send("LISTAPPS")
    }
    function send(command, appid) { Host.send(command, {confid: details.confid, appid}) }

    function end() {
        ended = true
        send("ENDAPPSHARECONF")
    }

    function toggle(appid) {
        const was = shared.includes(appid)
        send(was ? "REMOVEAPP" : "ADDAPP", appid)
        shared = was ? shared.filter(other => other !== appid) : shared.concat(appid)
    }

    function handleAPPSHARECONFPARAMS(data) {
        details = data
        parties = Object.keys(data).filter(key => key.startsWith("party")).map(key => data[key])
        gone = []
        shared = [data.appid]
        refresh()
    }

    function handleLISTAPPS(data) {
        unlisted.stop()
        applications = Format.list(data.app)
    }
    function handleCONFLEFT2(data) { gone = gone.concat(data.callid ?? []) }

    // Closing the window ends the conference: nothing else would show that the windows are still shared.
    Component.onDestruction: if (details.confid && !ended) end()
}
