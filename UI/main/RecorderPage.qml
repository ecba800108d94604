import QtQuick
import QtQuick.Layouts
import "../components"
import "../components/Format.js" as Format

FocusScope {
    id: root

    required property Recorder recorder

    readonly property bool recording: recorder.step === Recorder.Recording
    readonly property bool sending: recorder.step === Recorder.Sending

    onVisibleChanged: if (visible) {
        subject.text = ""
        record.forceActiveFocus()
    } else {
        discarding.close()
    }
    Keys.onEscapePressed: leave()

    // A recording that has not gone yet is not dropped unasked.
    function leave() {
        if (recording || recorder.step === Recorder.Recorded) discarding.open(); else recorder.close()
    }

    ColumnLayout {
        x: Theme.margin
        y: Theme.margin
        width: parent.width - 2 * Theme.margin
        spacing: Theme.unit

        RowLayout {
            IconButton {
                text: qsTr("Cancel")
                iconName: "arrow_back"
                onClicked: root.leave()
            }
            Title {
                text: ({voice: qsTr("Voice message"), video: qsTr("Video message")})[root.recorder.kind] ?? qsTr("Video profile")
            }
        }
        Avatar {
            Layout.alignment: Qt.AlignHCenter
            size: 9 * Theme.unit
            name: root.recorder.recipient.name
            picture: root.recorder.recipient.picture
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.recorder.kind === "profile" ? qsTr("All your contacts can watch it.")
                                                   : qsTr("For %1").arg(root.recorder.recipient.name)
        }
        Field {
            id: subject
            visible: !root.recorder.video && root.recorder.error === ""
            label: qsTr("Subject")
            input.maximumLength: 100
        }
        Banner {
            Layout.fillWidth: true
            text: root.recorder.error
            error: true
        }
    }
    // The client draws the camera's picture over this, at (118, 273) and 196 by 147.
    Rectangle {
        x: Theme.margin
        y: 257
        width: parent.width - 2 * Theme.margin
        height: 179
        radius: Theme.radius
        color: root.recorder.video ? "black" : Theme.surface

        Placeholder {
            visible: !(root.recording && root.recorder.video)
            iconName: root.recorder.step === Recorder.Recorded ? "check_circle" : root.recorder.video ? "videocam" : "mic"
            text: [qsTr("You can record for up to %1.").arg(Format.duration(root.recorder.maxSeconds)), qsTr("Recording…"),
                   qsTr("Ready to send."), qsTr("Sending…")][root.recorder.step]
        }
        // How loud the microphone is, so that one sees that one is heard.
        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 2 * Theme.unit
            visible: root.recording && !root.recorder.video
            spacing: Theme.unit

            Icon {
                name: "mic"
                color: Theme.mutedText
            }
            ProgressBar {
                Layout.fillWidth: true
                to: root.recorder.maxLevel
                value: root.recorder.level
                Accessible.name: qsTr("Microphone level %1").arg(value)
            }
        }
    }
    ColumnLayout {
        x: Theme.margin
        y: 448
        width: parent.width - 2 * Theme.margin
        spacing: 12

        ProgressBar {
            Layout.fillWidth: true
            indeterminate: root.sending
            value: root.recorder.seconds / root.recorder.maxSeconds
        }
        RowLayout {
            enabled: !root.sending
            spacing: Theme.unit

            Label {
                Layout.fillWidth: true
                text: Format.duration(root.recorder.seconds)
                font.pixelSize: Theme.titleSize
            }
            Button {
                id: record
                text: root.recording ? qsTr("Stop") : root.recorder.step === Recorder.Ready ? qsTr("Record") : qsTr("Record again")
                iconName: root.recording ? "stop" : "fiber_manual_record"
                onClicked: root.recording ? root.recorder.stop() : root.recorder.record()
            }
            Button {
                enabled: root.recorder.seconds > 0
                fill: Theme.accent
                text: root.recorder.kind === "profile" ? qsTr("Save") : qsTr("Send")
                onClicked: root.recorder.send(subject.text)
            }
        }
    }
    Dialog {
        id: discarding
        title: qsTr("Discard the recording?")
        text: root.recorder.kind === "profile" ? qsTr("It has not been saved.") : qsTr("It has not been sent.")
        acceptText: qsTr("Discard")
        destructive: true
        onClosed: record.forceActiveFocus()  // Else the keyboard is nowhere, and Escape asks no more.
        onAccepted: {
            close()
            root.recorder.close()
        }
    }
}
