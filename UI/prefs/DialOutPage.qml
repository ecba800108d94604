pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "../components"

Page {
    id: root

    required property DialOut dialOut

    title: qsTr("Dial-out")

    component Entry: Field {
        required property string key

        Layout.preferredWidth: 1
        text: root.dialOut.account[key] ?? ""
        input.onTextEdited: root.dialOut.set(key, text)
    }

    Label {
        Layout.fillWidth: true
        muted: true
        wrapMode: Text.Wrap
        text: qsTr("An account with a SIP provider lets you call telephone numbers. A change counts from your next sign-in.")
    }
    GridLayout {
        enabled: root.dialOut.loaded && !root.dialOut.saving
        columns: 2
        rowSpacing: 12
        columnSpacing: 12

        Entry { key: "Username"; label: qsTr("User name") }
        Entry { key: "Password"; label: qsTr("Password"); secret: true }
        Entry { key: "Domain"; label: qsTr("Domain") }
        Entry { key: "CallerId"; label: qsTr("Caller ID"); input.placeholderText: qsTr("The user name") }
        Entry { key: "ProxyAddress"; label: qsTr("Proxy"); input.placeholderText: qsTr("The domain") }
        Entry {
            key: "ProxyPort"
            label: qsTr("Proxy port")
            input.placeholderText: "5060"
            input.validator: RegularExpressionValidator { regularExpression: /\d{0,5}/ }
        }
        Entry {
            key: "ExpirationHeader"
            label: qsTr("Registration lasts (seconds)")
            input.placeholderText: "3600"
            input.validator: RegularExpressionValidator { regularExpression: /\d{0,6}/ }
        }
        Entry {
            key: "BalanceServer"
            label: qsTr("Balance server")
            input.placeholderText: qsTr("None")
        }
        Entry { key: "BalanceRequest"; label: qsTr("Balance request"); input.placeholderText: "balance" }
        Entry {
            key: "BalanceInterval"
            label: qsTr("Ask every (seconds)")
            input.placeholderText: "300"
            input.validator: RegularExpressionValidator { regularExpression: /\d{0,6}/ }
        }
    }
    Banner {
        Layout.fillWidth: true
        text: root.dialOut.error
        error: true
    }
    Button {
        visible: !root.dialOut.loaded && root.dialOut.error !== ""
        text: qsTr("Try again")
        onClicked: root.dialOut.load()
    }
}
