import QtQuick
import iLumerio

// A recorded video call on its way to one file.
QtObject {
    property string callId
    property string name
    property bool saving: false
    property string savedAs

    function save() {
        saving = true
        Host.send("SAVEVIDEORECORDING", {callid: callId})
    }

    function handleLOADVRECPARAMS(data) {
        callId = data.callid
        name = data.display
        saving = false
        savedAs = ""
    }

    function handleADDVIDEORECORDING(data) { if (saving) savedAs = data.callid + ".wmv" }
}
