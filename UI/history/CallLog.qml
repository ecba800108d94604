import QtQuick
import iLumerio
import "../components/Format.js" as Format

History {
    id: root

    property var names: new Map()
    property var awaited: null  // A call that has just ended, which MAIN is still storing.

    readonly property Timer again: Timer {
        interval: 500
        onTriggered: root.load()
    }
    readonly property Timer patience: Timer {
        interval: 15000
    }

    listMethod: "listCallLogs"
    listKey: "calls"
    countCommand: "SETCALLLOGSCOUNT"
    onLoaded: {
        if (patience.running && !entries.some(call => call.sipId === awaited.sipid && call.startTime === awaited.starttime)) again.start()
    }

    function nameOf(sipId) { return names.get(sipId) ?? sipId }

    // The client writes local time, as "2011/02/05 09:03:07".
    function timeOf(call) {
        const time = Date.fromLocaleString(Qt.locale("C"), call.startTime, "yyyy/MM/dd hh:mm:ss")
        return isNaN(time) ? call.startTime : Format.moment(time)
    }

    function clear() { call("deleteCallLogs", {}, () => entries = []) }
    function callBack(sipId) { Host.send("CANPLACECALL", {sipid: sipId}) }

    function handleDISPLAYINFO(data) { names = new Map(Format.list(data.DINFO.D).map(entry => [entry.I, entry.Y])) }

    function handleCALLLOGS(data) {
        awaited = data
        patience.restart()
        again.restart()
    }
}
