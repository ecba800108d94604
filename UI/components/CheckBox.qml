import QtQuick
import QtQuick.Templates as T

T.CheckBox {
    id: control

    implicitWidth: implicitContentWidth + leftPadding
    implicitHeight: 4 * Theme.unit
    leftPadding: 28
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.name: text

    indicator: Rectangle {
        y: (control.height - height) / 2
        width: 18
        height: 18
        radius: 4
        color: control.checked ? Theme.accent : "transparent"
        border.color: control.checked ? Theme.accent : Theme.mutedText

        Icon {
            anchors.centerIn: parent
            visible: control.checked
            name: "check"
            size: 16
            color: Theme.textOnAccent
        }
        FocusRing {
            visible: control.visualFocus
            radius: 6
        }
    }
    contentItem: Label {
        text: control.text
        Accessible.ignored: true
    }
}
