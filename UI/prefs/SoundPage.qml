import QtQuick
import QtQuick.Layouts
import "../components"

Page {
    id: root

    required property Preferences preferences

    title: qsTr("Sound")

    SoundDevice {
        preferences: root.preferences
        name: qsTr("Speaker")
        iconName: "volume_up"
        missingText: qsTr("No speaker was found. Connect one, and open the preferences again.")
        devices: root.preferences.speakers
        test: "SPEAKER"
        keyPrefix: "S"
        volumeCommand: "SPEAKERVOLUMECHANGE"
    }
    SoundDevice {
        id: microphone
        Layout.topMargin: Theme.unit
        preferences: root.preferences
        name: qsTr("Microphone")
        iconName: "mic"
        missingText: qsTr("No microphone was found. Connect one, and open the preferences again.")
        devices: root.preferences.microphones
        locked: root.preferences.isLocked("mic")
        test: "MICROPHONE"
        keyPrefix: "M"
        volumeCommand: "MICVOLUMECHANGE"
    }
    ProgressBar {
        Layout.fillWidth: true
        visible: microphone.devices.length > 0
        to: root.preferences.maxLevel
        value: root.preferences.level
        Accessible.name: qsTr("Microphone level %1").arg(value)
    }
    Caption {
        visible: microphone.devices.length > 0
        text: microphone.locked ? qsTr("The microphone is in use, and cannot be tested now.")
            : microphone.testing ? qsTr("Speak: the bar should move.") : qsTr("The bar shows your voice during the test.")
    }
    Switch {
        Layout.topMargin: Theme.unit
        preferences: root.preferences
        key: "Headset"
        text: qsTr("I use a headset")
    }
}
