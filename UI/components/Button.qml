import QtQuick
import QtQuick.Templates as T

// `fill` is Theme.accent for a screen's main action, and green or red for answering and ending.
T.Button {
    id: control

    property string iconName
    property color fill: checked ? Theme.accent : flat ? "transparent" : Theme.raised
    property color ink: enabled && Qt.colorEqual(fill, Theme.accent) ? Theme.textOnAccent : Theme.text
    property bool iconOnly: false

    implicitHeight: Theme.controlHeight
    implicitWidth: iconOnly ? implicitHeight : implicitContentWidth + 2 * Theme.margin
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.name: text
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()

    contentItem: Item {
        implicitWidth: row.implicitWidth

        Row {
            id: row
            anchors.centerIn: parent
            spacing: Theme.unit

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: name !== ""
                name: control.iconName
                size: control.height >= 48 ? 24 : 20
                color: control.ink
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.iconOnly
                text: control.text
                color: control.ink
                font.weight: Font.Medium
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        id: plate
        radius: control.iconOnly ? height / 2 : Theme.radius
        color: control.fill

        Rectangle {
            anchors.fill: parent
            radius: plate.radius
            color: "white"
            opacity: control.down ? 0.16 : control.hovered ? 0.08 : 0
        }
        FocusRing {
            visible: control.visualFocus
            radius: plate.radius + 3
        }
    }
}
