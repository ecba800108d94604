import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// The level of the calls' speaker or microphone.
RowLayout {
    id: root

    property bool microphone: false
    property alias value: slider.value

    spacing: 12

    Icon {
        name: root.microphone ? "mic" : "volume_up"
        color: Theme.mutedText
    }
    Slider {
        id: slider
        Layout.fillWidth: true
        implicitWidth: 10 * Theme.unit
        to: 100
        stepSize: 5
        Accessible.name: root.microphone ? qsTr("Microphone volume") : qsTr("Speaker volume")
        onMoved: if (!pending.running) pending.start()
    }
    // Setting a device's level takes a moment, so a drag is thinned out.
    Timer {
        id: pending
        interval: 150
        onTriggered: Host.send(root.microphone ? "CALLMICVOLUME" : "CALLSPKRVOLUME", {volume: Math.round(slider.value)})
    }
}
