import QtQuick
import "../components"

// A round button above its caption. It is lit while `on`.
Column {
    id: root

    property alias text: button.text
    property alias iconName: button.iconName
    property bool on: false
    property color fill: on ? Theme.accent : Theme.raised
    property int size: 6 * Theme.unit

    signal clicked

    width: 9 * Theme.unit
    spacing: 6

    Button {
        id: button
        x: (root.width - width) / 2
        implicitHeight: root.size
        iconOnly: true
        fill: root.fill
        onClicked: root.clicked()
    }
    Caption {
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        opacity: button.opacity
        text: button.text
        Accessible.ignored: true
    }
}
