import QtQuick
import QtQuick.Layouts
import "../components"

// Who offers what, with the buttons that accept, decline and end it.
TopBar {
    id: root

    required property Offer offer
    property string question
    property string status

    implicitHeight: 85

    PersonRow {
        name: root.offer.name
        detail: root.offer.ending ? (root.offer.accepted ? qsTr("Stopping…") : qsTr("Declining…"))
                                  : root.offer.accepted ? root.status : root.question
        lit: root.offer.accepted && !root.offer.ending && !root.offer.over
    }
    Button {
        Layout.leftMargin: Theme.unit
        enabled: !root.offer.ending
        fill: root.offer.accepted && !root.offer.over ? Theme.red : Theme.raised
        text: root.offer.over ? qsTr("Close") : root.offer.accepted ? qsTr("Stop") : qsTr("Decline")
        onClicked: root.offer.end()
    }
    Button {
        Layout.leftMargin: Theme.unit / 2
        visible: !root.offer.accepted
        enabled: !root.offer.ending
        fill: Theme.green
        text: qsTr("Accept")
        onClicked: root.offer.accept()
    }
}
