import QtQuick
import QtQuick.Layouts

// A text field under its caption.
ColumnLayout {
    id: root

    property string label
    property bool secret: false
    property alias text: input.text
    property alias input: input

    signal accepted

    spacing: Theme.unit / 2

    Caption {
        Layout.fillWidth: true
        text: root.label
        opacity: input.opacity
        Accessible.ignored: true
    }
    TextField {
        id: input
        Layout.fillWidth: true
        implicitWidth: 10 * Theme.unit
        echoMode: root.secret ? TextInput.Password : TextInput.Normal
        Accessible.name: root.label
        onAccepted: root.accepted()
    }
}
