pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "../components"

Page {
    id: root

    required property Preferences preferences

    title: qsTr("Advanced")

    component Quality: Field {
        required property string key

        Layout.preferredWidth: 1
        text: root.preferences.values[key] ?? ""
        input.validator: RegularExpressionValidator { regularExpression: /\d{0,4}/ }
        input.onTextEdited: root.preferences.set(key, text)
    }

    Switch {
        preferences: root.preferences
        key: "DebugMode"
        on: "1"
        off: "0"
        text: qsTr("Write a log, to help with finding a fault")
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: Theme.margin
        muted: true
        wrapMode: Text.Wrap
        text: qsTr("The following are kept with your settings, but this version does not act on them.")
    }
    Switch {
        preferences: root.preferences
        key: "Sweeping"
        on: "1"
        off: "0"
        text: qsTr("Hand my calls over when I sign in elsewhere")
    }
    Label {
        text: qsTr("Quality of service")
    }
    GridLayout {
        columns: 3
        rowSpacing: 12
        columnSpacing: 12

        Quality { key: "QAC"; label: qsTr("Audio calls") }
        Quality { key: "QVC"; label: qsTr("Video calls") }
        Quality { key: "QSH"; label: qsTr("Sharing") }
        Quality { key: "QAS"; label: qsTr("Audio streams") }
        Quality { key: "QVS"; label: qsTr("Video streams") }
        Quality { key: "QFT"; label: qsTr("File transfers") }
    }
}
