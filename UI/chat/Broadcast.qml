import QtQuick
import iLumerio
import "../components"
import "../components/ChatText.js" as ChatText
import "../main/Peers.js" as Peers

// One chat line or text message to several `recipients`, each {sipid, name}.
QtObject {
    id: root

    required property ContactBook book
    readonly property Transcript transcript: Transcript {}
    property var recipients: []

    function send(command, to, body) {
        Host.send(command, Object.assign(Peers.numbered("sipid", to.map(one => one.sipid)), {imdata: Codec.toBase64(body)}))
    }

    function sendSms(text) {
        send("SENDBROADCASTSMS", recipients, text)
        transcript.remark(transcript.add("mine", "", text), qsTr("Delivery is not confirmed"))
    }

    function sendLine(text) {
        const isOffline = one => book.presenceOf(one.sipid) === "Offline"
        transcript.add("mine", "", text)
        send("SENDBROADCASTIM", recipients.filter(one => !isOffline(one)), ChatText.markup(text))
        recipients.filter(isOffline).forEach(one =>
            WebService.call(root, "storeOfflineMessage", {to: one.sipid, text}, (reply, error) =>
                transcript.addEvent(error ? qsTr("Not sent to %1. %2").arg(one.name).arg(error.message)
                                          : qsTr("Kept until %1 signs in").arg(one.name))))
    }

    function load(data) { recipients = Object.keys(data).filter(key => /^id\d+$/.test(key)).map(key => data[key]) }
    function handleBROADCASTIMPARAMS(data) { load(data) }
    function handleBROADCASTSMSPARAMS(data) { load(data) }
}
