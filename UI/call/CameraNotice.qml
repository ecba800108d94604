import QtQuick
import "../components"

// Says why the own picture is missing.
Banner {
    dismissible: true
    onDismissed: text = ""

    function handleCAMERAERROR(data) {
        text = data.reason === "busy" ? qsTr("Another program is using your camera, so you cannot be seen. Close it and call again.")
             : data.reason === "unplugged" ? qsTr("Your camera was unplugged, so you cannot be seen. Plug it in and call again.")
             : qsTr("No camera was found, so you cannot be seen. Choose one in the preferences.")
    }
}
