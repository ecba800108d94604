import QtQuick
import iLumerio

// A recorded video call on its way to one file. The client offers a recording again when it could not be saved.
QtObject {
    property string callId
    property string name
    property bool saving: false
    property bool failed: false
    property string savedAs

    function save() {
        saving = true
        failed = false
        Host.send("SAVEVIDEORECORDING", {callid: callId})
    }

    function handleLOADVRECPARAMS(data) {
        failed = saving && data.callid === callId
        callId = data.callid
        name = data.display
        saving = false
        savedAs = ""
    }

    function handleADDVIDEORECORDING(data) { if (saving) savedAs = data.callid + ".wmv" }
}
