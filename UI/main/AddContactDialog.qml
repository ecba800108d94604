import QtQuick
import QtQuick.Layouts
import "../components"

Dialog {
    id: root

    required property Contacts contacts

    title: qsTr("Add a contact")
    text: qsTr("They will be asked first. Once they accept, you see each other's presence.")
    acceptText: qsTr("Send request")
    acceptable: login.text.trim() !== ""
    onAboutToShow: login.text = refusal.text = ""
    onOpened: login.input.forceActiveFocus()
    onAccepted: contacts.request(login.text.trim(), () => root.close(), sentence => refusal.text = sentence)

    Field {
        id: login
        label: qsTr("User name or e-mail address")
        onAccepted: if (root.acceptable) root.accepted()
    }
    Banner {
        id: refusal
        Layout.fillWidth: true
    }
}
