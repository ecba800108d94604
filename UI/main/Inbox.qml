import QtQuick
import iLumerio
import "../components"
import "../components/ChatText.js" as ChatText

// Counts what waits at the service, and stores there the calls and the chat lines that could not be delivered.
SessionModel {
    id: root

    required property Contacts contacts
    property var counts: ({})
    readonly property int total: Object.values(counts).reduce((sum, count) => sum + count, 0)

    readonly property Timer poll: Timer {
        running: root.session.signedIn
        interval: root.refreshInterval
        repeat: true
        onTriggered: root.refresh()
    }

    onStarted: {
        refresh()
        takeOfflineMessages()
    }
    onEnded: {
        counts = {}
        Chats.clear()
    }

    function refresh() { session.call("getCounts", {}, reply => counts = reply, () => {}) }

    // What was written while the user was away also belongs to the conversation with its writer. It stays new in
    // the window of offline messages.
    function takeOfflineMessages() {
        session.call("listMessages", {kind: "offline"}, reply => {
            for (const message of reply.messages.filter(message => message.unread).reverse())
                Chats.transcriptOf(message.from).add("theirs", "", message.text, new Date(message.time * 1000))
        }, () => {})
    }

    function handlePRESENCE(data) {
        if (!["Offline", "Blocked"].includes(data.State)) Chats.signedIn(data.sipid, contacts.describe(data.sipid).name)
    }

    function handleCALLLOGS(data) {
        session.call("addCallLog", {sipId: data.sipid, status: data.status, duration: data.duration,
                                    startTime: data.starttime}, refresh,
                     sentence => session.fail(qsTr("The call is missing from your log. %1").arg(sentence)))
    }

    function handleIMOFFLINE(data) {
        const name = contacts.describe(data.buddy).name
        session.call("storeOfflineMessage", {to: data.buddy, text: ChatText.plain(Codec.fromBase64(data.imdata))}, null,
                     sentence => session.fail(qsTr("Your message to %1 was not delivered. %2").arg(name).arg(sentence)))
    }

    function handleSETCALLLOGSCOUNT() { refresh() }
    function handleSETOFFLINEMESSAGESCOUNT() { refresh() }
    function handleSETVOICEMESSAGESCOUNT() { refresh() }
    function handleSETVIDEOMESSAGESCOUNT() { refresh() }
    function handleVOICEMESSAGEUPDATE() { refresh() }
    function handleVIDEOMESSAGEUPDATE() { refresh() }
}
