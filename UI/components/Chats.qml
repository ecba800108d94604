pragma Singleton
import QtQuick

// The conversations with each contact, kept from sign-in to sign-out, so that a chat window that is opened again
// shows what was said before. Every screen shares them.
QtObject {
    id: root

    property var byContact: ({})
    readonly property Component transcriptKind: Qt.createComponent(Qt.resolvedUrl("../chat/Transcript.qml"))

    function transcriptOf(sipId) {
        if (!byContact[sipId]) byContact[sipId] = transcriptKind.createObject(root)
        return byContact[sipId]
    }

    // The contact has signed in, and with that has what was kept for them.
    function signedIn(sipId, name) { byContact[sipId]?.deliverKept(qsTr("Delivered when %1 signed in").arg(name)) }

    function clear() {
        for (const transcript of Object.values(byContact)) transcript.destroy()
        byContact = {}
    }
}
