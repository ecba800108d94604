import QtQuick
import "../components"

// A button with its icon above its text.
Button {
    id: control

    property int count: 0

    implicitWidth: 8 * Theme.unit
    implicitHeight: 7.5 * Theme.unit
    flat: true

    contentItem: Item {
        Icon {
            id: icon
            anchors.horizontalCenter: parent.horizontalCenter
            y: (parent.height - 42) / 2
            name: control.iconName
            size: 24
            color: control.ink
        }
        Badge {
            x: icon.x + 16
            y: icon.y - 5
            count: control.count
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("%1: %2 new").arg(control.text).arg(control.count)
        }
        Caption {
            y: icon.y + 27
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: control.text
            color: control.ink
            Accessible.ignored: true
        }
    }
}
