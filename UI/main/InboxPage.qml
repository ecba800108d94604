import QtQuick
import iLumerio

DestinationList {
    id: root

    required property Inbox inbox

    function show(command) { Host.send(command, {sipid: inbox.session.sipId}) }
    function news(count) { return count > 0 ? qsTr("%1 new").arg(count) : qsTr("Nothing new") }

    onVisibleChanged: if (visible) inbox.refresh()

    Destination {
        text: qsTr("Calls")
        iconName: "history"
        count: root.inbox.counts.missedCalls ?? 0
        detail: count > 0 ? qsTr("%1 missed").arg(count) : qsTr("No missed calls")
        onClicked: root.show("SHOWCALLLOGS")
    }
    Destination {
        text: qsTr("Offline messages")
        iconName: "mail"
        count: root.inbox.counts.offline ?? 0
        detail: root.news(count)
        onClicked: root.show("SHOWOFFLINEMSGS")
    }
    Destination {
        text: qsTr("Voice messages")
        iconName: "voicemail"
        count: root.inbox.counts.voice ?? 0
        detail: root.news(count)
        onClicked: root.show("SHOWVOICEMESSAGES")
    }
    Destination {
        text: qsTr("Video messages")
        iconName: "voice_chat"
        count: root.inbox.counts.video ?? 0
        detail: root.news(count)
        onClicked: root.show("SHOWVIDEOMESSAGES")
    }
}
