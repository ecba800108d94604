import QtQuick
import iLumerio

// A recorded video call on its way to one file. The client offers a recording again, marked as failed, when it could
// not be saved, also in a window opened anew.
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
        failed = data.failed === "true"
        callId = data.callid
        name = data.display
        saving = false
        savedAs = ""
    }

    function handleADDVIDEORECORDING(data) { if (saving) savedAs = data.callid + ".wmv" }
}
