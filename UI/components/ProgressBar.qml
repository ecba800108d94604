import QtQuick
import QtQuick.Templates as T

// From 0 to 1, or `indeterminate`.
T.ProgressBar {
    id: control

    property real sweep

    implicitWidth: 25 * Theme.unit
    implicitHeight: 6
    clip: true

    NumberAnimation on sweep {
        running: control.indeterminate && control.visible
        from: -0.3
        to: 1
        duration: 1200
        loops: Animation.Infinite
    }
    background: Rectangle {
        radius: height / 2
        color: Theme.outline

        Rectangle {
            x: control.indeterminate ? control.sweep * parent.width : 0
            width: (control.indeterminate ? 0.3 : control.position) * parent.width
            height: parent.height
            radius: height / 2
            color: Theme.accent
        }
    }
}
