import QtQuick
import QtQuick.Templates as T

T.TextField {
    id: control

    property string iconName

    implicitWidth: 25 * Theme.unit
    implicitHeight: Theme.controlHeight
    leftPadding: iconName ? Theme.controlHeight : 12
    // A password longer than the field scrolls by whole dots, so that the first one shown is not cut in half: the
    // width that shows the dots is a number of them and the cursor, which is a pixel wide.
    rightPadding: 12 + (echoMode === TextInput.Password && dots.advanceWidth > 0
                        ? (width - leftPadding - 12 - 1) % dots.advanceWidth : 0)
    verticalAlignment: TextInput.AlignVCenter
    font: Theme.font
    color: Theme.text
    selectionColor: Theme.accent
    selectedTextColor: Theme.textOnAccent
    selectByMouse: true
    opacity: enabled ? 1 : Theme.disabledOpacity
    Accessible.name: placeholderText

    TextMetrics {
        id: dots
        font: control.font
        text: control.passwordCharacter
    }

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
