import QtQuick
import QtQuick.Templates as T

// Holds MenuItems. `popup(item, x, y)` opens it, and it stays inside the window.
T.Menu {
    id: control

    implicitWidth: 29 * Theme.unit
    implicitHeight: implicitContentHeight + 2 * padding
    padding: Theme.unit / 2
    margins: Theme.unit
    // After a context menu the screen as a whole no longer has the keyboard, and this one would get no key.
    onOpened: forceActiveFocus()

    contentItem: ListView {
        implicitHeight: contentHeight
        interactive: contentHeight > height
        clip: true
        model: control.contentModel
        currentIndex: control.currentIndex
        T.ScrollBar.vertical: ScrollBar {}
    }
    background: FieldBackground {}
}
