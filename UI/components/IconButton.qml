import QtQuick
import QtQuick.Templates as T

// A round button whose `text` is its tool tip and its accessible name.
Button {
    id: control

    // Once pressed, the tip waits for the pointer to leave: it would cover the menu or dialog that the button opens.
    property bool tipDone: false

    iconOnly: true
    flat: true
    onPressed: tipDone = true
    onHoveredChanged: if (!hovered) tipDone = false

    // Made only while it may be wanted: lists have buttons in every row, and a tip is a popup of its own.
    Loader {
        active: control.hovered || control.visualFocus
        sourceComponent: Item {
            T.ToolTip {
                // A button may leave its window still hovered, as when its list row goes, and live on a moment. A tip
                // whose delay ran out then would have no window to open in.
                parent: control
                visible: control.Window.window !== null && !control.tipDone
                delay: 500
                x: (control.width - implicitWidth) / 2
                y: control.height + Theme.unit / 2
                implicitWidth: implicitContentWidth + 2 * padding
                implicitHeight: implicitContentHeight + 2 * padding
                margins: Theme.unit / 2
                padding: 6
                contentItem: Caption {
                    text: control.text
                    muted: false
                }
                background: Rectangle {
                    radius: Theme.radius / 2
                    color: Theme.outline
                }
            }
        }
    }
}
