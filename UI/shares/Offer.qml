import QtQuick
import iLumerio

// A session that a contact offers. The client closes its window when it is over, unless the window has something left to
// show: then it is `over`, and ending it closes the window.
QtObject {
    required property string acceptCommand
    required property string endCommand
    property string refuseCommand: endCommand
    property var details: ({})
    property bool accepted: false
    // Asked to end, and waiting for the window to close: some sessions end only once the other side has heard.
    property bool ending: false
    property bool over: false
    readonly property string name: details.display ?? ""

    function accept() {
        accepted = true
        Host.send(acceptCommand, {callid: details.callid})
    }

    function end() {
        if (ending) return
        ending = true
        Host.send(accepted ? endCommand : refuseCommand, {callid: details.callid})
    }
}
