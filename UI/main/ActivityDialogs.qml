import QtQuick
import "../components"

// The questions that come between choosing an activity and starting it.
Item {
    id: root

    required property Activities activities
    readonly property alias ringTone: ringTone

    // Also a list that came before these dialogs were made, once they are in the window.
    function takeListed() {
        const list = root.activities.listed
        if (!list) return
        root.activities.listed = null
        const dialog = list.dialog === "albums" ? albums : applications
        dialog.offer(list.choices)
    }

    Component.onCompleted: Qt.callLater(root.takeListed)

    Connections {
        target: root.activities

        function onListedChanged() { root.takeListed() }
        function onRingToneWanted(contact) { ringTone.show(contact) }

        function onDeletionWanted(contact) {
            deletion.sipId = contact.sipId
            deletion.title = qsTr("Delete %1?").arg(contact.name)
            deletion.open()
        }

        function onEnded() { [applications, albums, ringTone, deletion].forEach(dialog => dialog.close()) }
    }
    ChoiceDialog {
        id: applications
        title: qsTr("Share a window")
        acceptText: qsTr("Share")
        emptyText: qsTr("No other window is open. Open what you want to show first.")
        onAboutToShow: control.checked = false
        onPicked: value => root.activities.shareApplication(value, control.checked, voice.checked)

        CheckBox {
            id: control
            text: qsTr("Let them use mouse and keyboard")
        }
        CheckBox {
            id: voice
            text: qsTr("Talk while sharing")
        }
    }
    ChoiceDialog {
        id: albums
        title: qsTr("Show an album")
        acceptText: qsTr("Show")
        emptyText: qsTr("You have no albums yet. Make one under Explore, My albums.")
        onPicked: value => root.activities.shareAlbum(value)
    }
    RingToneDialog {
        id: ringTone
    }
    Dialog {
        id: deletion

        property string sipId

        text: qsTr("You will be taken off their list too.")
        acceptText: qsTr("Delete")
        destructive: true
        onAccepted: {
            root.activities.contacts.remove(sipId)
            close()
        }
    }
}
