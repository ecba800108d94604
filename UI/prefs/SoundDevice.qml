import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// The choice, the volume and the test of the speaker or the microphone.
ColumnLayout {
    id: root

    required property Preferences preferences
    required property string test
    required property string keyPrefix
    required property string volumeCommand
    property string name
    property string iconName
    property string missingText
    property var devices: []
    property bool locked: false

    readonly property bool testing: preferences.test === test

    function setting() {
        return {SelectedDevice: preferences.values[keyPrefix + "SelectedDevice"], Volume: Math.round(volume.value)}
    }

    spacing: Theme.unit

    Caption {
        text: root.name
    }
    Banner {
        Layout.fillWidth: true
        text: root.preferences.loaded && root.devices.length === 0 ? root.missingText : ""
    }
    RowLayout {
        visible: root.devices.length > 0
        spacing: Theme.unit

        Choice {
            Layout.fillWidth: true
            preferences: root.preferences
            key: root.keyPrefix + "SelectedDevice"
            choices: root.devices
            Accessible.name: root.name
            onActivated: root.preferences.stopTest()
        }
        Button {
            implicitWidth: 10 * Theme.unit
            enabled: !root.locked
            text: root.testing ? qsTr("Stop") : qsTr("Test")
            Accessible.name: (root.testing ? qsTr("Stop the test: %1") : qsTr("Test: %1")).arg(root.name)
            onClicked: root.testing ? root.preferences.stopTest() : root.preferences.startTest(root.test, root.setting())
        }
    }
    RowLayout {
        visible: root.devices.length > 0
        spacing: Theme.unit

        Icon {
            name: root.iconName
            color: Theme.mutedText
        }
        Slider {
            id: volume
            Layout.fillWidth: true
            to: 100
            stepSize: 5
            value: Number(root.preferences.values[root.keyPrefix + "Volume"] ?? 0)
            Accessible.name: qsTr("Volume: %1").arg(root.name)
            onMoved: {
                root.preferences.set(root.keyPrefix + "Volume", Math.round(value))
                Host.send(root.volumeCommand, root.setting())
            }
        }
        Label {
            Layout.preferredWidth: 6 * Theme.unit
            horizontalAlignment: Text.AlignRight
            text: Math.round(volume.value) + " %"
            muted: true
        }
    }
}
