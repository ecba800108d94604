import QtQuick
import iLumerio
import "components"
import "shares"

// The strip above a contact's application, in the windows "APPS.".
ScreenRoot {
    models: [share]

    Offer {
        id: share
        acceptCommand: details.accept === "handoff" ? "HANDOFFAPPSHARE" : "ACCEPTAPPSHARE"
        refuseCommand: "REJECTAPPSHARE"
        endCommand: "ENDAPPSHARE"

        function handleLOADAPPSHAREPARAMS(data) {
            details = data
            if (data.accept === "handoff") accept()
        }
    }
    OfferBar {
        anchors.fill: parent
        offer: share
        question: qsTr("Wants to share a window with you")
        status: qsTr("Is sharing a window with you")
    }
}
