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

    // The contact has signed in. Nothing says whether their client has shown them what was kept, only that it waits
    // for them now.
    function signedIn(sipId, name) {
        byContact[sipId]?.remarkKept(qsTr("%1 has signed in since; it waits among their offline messages").arg(name))
    }

    function clear() {
        for (const transcript of Object.values(byContact)) transcript.destroy()
        byContact = {}
    }
}
