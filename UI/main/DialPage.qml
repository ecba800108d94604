pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// Calls and text messages to telephone numbers.
Item {
    id: root

    required property Activities activities
    // Numbers are called through it, so without one nothing is dialled.
    property bool hasAccount: Boolean(activities.session.dialOut.Username)

    // Several numbers, divided by commas, get one text message together.
    readonly property var numbers: number.text.split(",").map(text => text.trim()).filter(text => /\d/.test(text))
    readonly property int keySize: Math.min(8 * Theme.unit, (height - 20 * Theme.unit) / 5)

    function call() { if (hasAccount && numbers.length === 1) activities.call(numbers[0]) }

    onVisibleChanged: if (visible) {
        number.forceActiveFocus()
        activities.session.call("getDialOut", {}, reply => hasAccount = Boolean(reply.account.Username), () => {})
        if (activities.session.dialOut.BalanceServer) Host.send("UPDATEMYBALANCE")
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: 38 * Theme.unit
        spacing: Theme.unit

        TextField {
            id: number
            Layout.fillWidth: true
            implicitHeight: 6 * Theme.unit
            font.family: Theme.fontFamily
            font.pixelSize: 22
            placeholderText: qsTr("Telephone number")
            validator: RegularExpressionValidator { regularExpression: /[0-9+*#(), -]*/ }
            onAccepted: root.call()
        }
        Caption {
            Layout.fillWidth: true
            Layout.preferredHeight: 4 * Theme.unit
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: root.hasAccount
            text: root.activities.dialOutProblem ? root.activities.dialOutProblem
                : root.activities.balance ? qsTr("Balance: %1").arg(root.activities.balance) : ""
        }
        Banner {
            Layout.fillWidth: true
            text: root.hasAccount ? "" : qsTr("Calls to telephone numbers go through a dial-out account. Enter yours in Preferences, on the page Dial-out.")
        }
        Button {
            Layout.alignment: Qt.AlignHCenter
            visible: !root.hasAccount
            text: qsTr("Open Preferences")
            iconName: "settings"
            onClicked: Host.send("SHOWPREFERENCES")
        }
        Grid {
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            rowSpacing: Theme.unit
            columnSpacing: 3 * Theme.unit

            Repeater {
                model: Array.from("123456789*0#")

                Button {
                    id: key

                    required property string modelData

                    implicitHeight: root.keySize
                    iconOnly: true
                    focusPolicy: Qt.NoFocus
                    text: modelData
                    contentItem: Label {
                        text: key.text
                        font.pixelSize: root.keySize * 0.38
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.ignored: true
                    }
                    onClicked: number.insert(number.cursorPosition, text)
                }
            }
            IconButton {
                implicitHeight: root.keySize
                enabled: root.numbers.length > 0
                text: qsTr("Write a text message")
                iconName: "textsms"
                onClicked: root.activities.writeSms(root.numbers)
            }
            IconButton {
                implicitHeight: root.keySize
                enabled: root.hasAccount && root.numbers.length === 1
                fill: Theme.green
                text: qsTr("Call the number")
                iconName: "call"
                onClicked: root.call()
            }
            IconButton {
                implicitHeight: root.keySize
                enabled: number.cursorPosition > 0
                text: qsTr("Erase")
                iconName: "backspace"
                onClicked: number.remove(number.cursorPosition - 1, number.cursorPosition)
            }
        }
    }
}
