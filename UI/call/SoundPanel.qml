import QtQuick
import QtQuick.Layouts
import "../components"

ColumnLayout {
    id: root

    required property Lines lines
    readonly property var line: lines.current

    spacing: Theme.unit / 2

    Volume {
        value: root.lines.speakerVolume
    }
    Volume {
        microphone: true
        value: root.lines.micVolume
    }
    CheckBox {
        visible: root.line.phase === "connected" && !root.line.video && !root.lines.isConference
        checked: root.line.music
        text: qsTr("Play music in place of my voice")
        onToggled: root.lines.playMusic(checked)
    }
    CheckBox {
        visible: root.line.recording === "voice" || root.line.recording === "paused"
        checked: root.line.recording === "paused"
        text: qsTr("Pause the recording")
        onToggled: root.lines.pauseRecording(checked)
    }
}
