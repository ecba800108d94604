import QtQuick
import QtQuick.Layouts
import "../components"

// One page of the preferences: its title, and then its children.
ColumnLayout {
    id: root

    property string title

    width: parent.width
    spacing: 12

    Title {
        Layout.preferredHeight: Theme.controlHeight
        text: root.title
    }
}
