import QtQuick
import QtQuick.Layouts
import "../components"

// Signing in, and creating an account.
FocusScope {
    id: root

    required property Session session
    property bool creating: false

    readonly property bool idle: session.phase === Session.SignedOut
    readonly property bool complete: login.text.trim() !== "" && password.text !== ""
    readonly property bool tall: height >= 640

    function submit() {
        if (!complete || !idle) return
        if (creating) session.createAccount(name.text); else session.signIn()
    }

    function focusFirstEmpty() {
        if (idle && visible) (login.text === "" ? login : password).input.forceActiveFocus()
    }

    onVisibleChanged: creating = false
    onIdleChanged: Qt.callLater(focusFirstEmpty)
    Component.onCompleted: focusFirstEmpty()

    IconButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.unit
        text: qsTr("Quit")
        iconName: "power_settings_new"
        ink: Theme.mutedText
        onClicked: root.session.quit()
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: 40 * Theme.unit
        spacing: root.tall ? Theme.margin : Theme.unit

        Image {
            Layout.alignment: Qt.AlignHCenter
            visible: root.tall
            source: "../ilumerio.png"
            sourceSize.width: 9 * Theme.unit
        }
        Title {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.unit
            text: root.creating ? qsTr("Create your account") : qsTr("Welcome to iLumerio")
            font.pixelSize: 22
        }
        Banner {
            Layout.fillWidth: true
            text: root.session.error
            error: true
        }
        Field {
            id: login
            enabled: root.idle
            label: qsTr("User name or e-mail address")
            text: root.session.login
            input.onTextEdited: root.session.login = text
            onAccepted: root.complete ? root.submit() : password.input.forceActiveFocus()
        }
        Field {
            id: name
            visible: root.creating
            enabled: root.idle
            label: qsTr("Your name")
            input.placeholderText: qsTr("As your contacts will see it")
            onAccepted: root.submit()
        }
        Field {
            id: password
            enabled: root.idle
            label: qsTr("Password")
            secret: true
            text: root.session.password
            input.placeholderText: root.creating ? qsTr("At least 8 characters") : ""
            input.onTextEdited: root.session.password = text
            onAccepted: root.submit()
        }
        CheckBox {
            enabled: root.idle
            text: qsTr("Sign in automatically")
            checked: root.session.remember
            onToggled: root.session.setRemember(checked)
        }
        Button {
            Layout.fillWidth: true
            implicitHeight: 5 * Theme.unit
            enabled: root.idle && root.complete
            fill: Theme.accent
            text: root.session.phase === Session.Leaving ? qsTr("Signing out…")
                : !root.idle ? qsTr("Signing in…") : root.creating ? qsTr("Create account") : qsTr("Sign in")
            onClicked: root.submit()
        }
        ProgressBar {
            Layout.fillWidth: true
            visible: !root.idle
            indeterminate: true
        }
        Button {
            Layout.fillWidth: true
            enabled: root.idle || root.session.phase === Session.Asking
            flat: true
            ink: Theme.accent
            text: !root.idle ? qsTr("Cancel") : root.creating ? qsTr("I have an account") : qsTr("Create an account")
            onClicked: {
                if (root.idle) root.creating = !root.creating
                root.session.end("")
            }
        }
    }
}
