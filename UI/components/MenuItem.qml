import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

T.MenuItem {
    id: control

    property string iconName
    property color iconColor: Theme.mutedText

    implicitHeight: visible ? Theme.controlHeight : 0
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.name: text

    contentItem: RowLayout {
        spacing: 12

        Icon {
            visible: name !== ""
            name: control.iconName
            color: control.iconColor
        }
        Label {
            Layout.fillWidth: true
            text: control.text
            Accessible.ignored: true
        }
        Icon {
            visible: control.checked
            name: "check"
            color: Theme.accent
        }
    }
    background: Rectangle {
        radius: Theme.radius - 2
        color: control.highlighted ? Theme.outline : "transparent"
    }
}
