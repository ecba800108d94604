import QtQuick
import QtQuick.Templates as T

// Give it an `Accessible.name`.
T.Slider {
    id: control

    implicitWidth: 25 * Theme.unit
    implicitHeight: 4 * Theme.unit
    opacity: enabled ? 1 : Theme.disabledOpacity

    background: ProgressBar {
        y: (control.height - height) / 2
        width: control.width
        height: 4
        value: control.position
        Accessible.ignored: true
    }
    handle: Rectangle {
        x: control.visualPosition * (control.width - width)
        y: (control.height - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 8
        color: Theme.text

        FocusRing {
            visible: control.visualFocus
        }
    }
}
