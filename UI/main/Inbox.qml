import QtQuick
import iLumerio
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

    onStarted: refresh()
    onEnded: counts = {}

    function refresh() { session.call("getCounts", {}, reply => counts = reply, () => {}) }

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
