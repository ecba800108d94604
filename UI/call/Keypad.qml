pragma ComponentBehavior: Bound
import QtQuick
import "../components"

// Digits for the other side, clicked or typed.
Column {
    id: root

    readonly property string keys: "123456789*0#"
    property string sent

    signal pressed(string digit)

    function press(digit) {
        sent += digit
        pressed(digit)
    }

    spacing: Theme.unit
    onVisibleChanged: if (visible) forceActiveFocus(); else sent = ""
    Keys.onPressed: event => {
        event.accepted = event.text !== "" && keys.includes(event.text)
        if (event.accepted) press(event.text)
    }

    Title {
        width: grid.width
        height: 3 * Theme.unit
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideLeft
        text: root.sent
    }
    Grid {
        id: grid
        columns: 3
        spacing: 6

        Repeater {
            model: Array.from(root.keys)

            Button {
                required property string modelData

                width: 10 * Theme.unit
                focusPolicy: Qt.NoFocus
                text: modelData
                onClicked: root.press(text)
            }
        }
    }
}
