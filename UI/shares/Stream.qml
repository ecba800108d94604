import QtQuick

// A sound or a film that a contact streams.
Offer {
    required property string medium  // "AUDIO" or "VIDEO".
    property int percent: 0
    readonly property string file: details.file ?? ""
    readonly property string status: qsTr("Streaming, %1%").arg(percent)

    acceptCommand: "ACCEPT" + medium + "STREAMING"
    endCommand: "STOP" + medium + "STREAMING"

    function handleAUDIOSTREAMINGPARAMS(data) { details = data }
    function handleVIDEOSTREAMINGPARAMS(data) { details = data }
    function handleAUDIOSTREAMINGSTATUS(data) { percent = Number(data.percent) }
    function handleVIDEOSTREAMINGSTATUS(data) { percent = Number(data.percent) }
}
