import QtQuick
import QtQuick.Templates as T

T.TextField {
    id: control

    property string iconName

    implicitWidth: 25 * Theme.unit
    implicitHeight: Theme.controlHeight
    leftPadding: iconName ? Theme.controlHeight : 12
    rightPadding: 12
    verticalAlignment: TextInput.AlignVCenter
    font: Theme.font
    color: Theme.text
    selectionColor: Theme.accent
    selectedTextColor: Theme.textOnAccent
    selectByMouse: true
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.name: placeholderText

    background: FieldBackground {
        focused: control.activeFocus

        Icon {
            width: Theme.controlHeight
            height: parent.height
            name: control.iconName
            color: Theme.mutedText
        }
        Label {
            anchors.fill: parent
            anchors.leftMargin: control.leftPadding
            visible: control.length === 0 && control.preeditText === ""
            text: control.placeholderText
            muted: true
            Accessible.ignored: true
        }
    }
}
