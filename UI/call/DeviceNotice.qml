import QtQuick
import "../components"

// Says why the user cannot be heard or seen.
Banner {
    property string microphone
    property string camera
    property bool cameraFound: true     // Also once the notice has been dismissed.

    text: [microphone, camera].filter(Boolean).join("\n")
    dismissible: true
    onDismissed: microphone = camera = ""

    function handleMICROPHONEERROR() {
        microphone = qsTr("No microphone was found, so you cannot be heard. Connect one and call again.")
    }

    function handleSOUNDERROR() {
        microphone = qsTr("Your sound stopped working, so you can neither hear nor be heard. Check that your sound device is on, then call again.")
    }

    function handleCAMERAERROR(data) {
        cameraFound = false
        camera = data.reason === "busy" ? qsTr("Another program is using your camera, so you cannot be seen. Close it and call again.")
               : data.reason === "unplugged" ? qsTr("Your camera was unplugged, so you cannot be seen. Plug it in and call again.")
               : qsTr("No camera was found, so you cannot be seen. Choose one in the preferences.")
    }
}
