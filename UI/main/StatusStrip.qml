import QtQuick
import QtQuick.Layouts
import "../components"

// Something that is going on. Its children, the buttons, go after the text.
Rectangle {
    id: root

    property string iconName
    property string text
    default property alias controls: row.data

    implicitHeight: Math.max(6 * Theme.unit, label.implicitHeight + 2 * Theme.unit)
    radius: Theme.radius
    color: Qt.tint(Theme.surface, Qt.alpha(Theme.accent, 0.12))

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 6
        spacing: Theme.unit

        Icon {
            name: root.iconName
            color: Theme.accent
        }
        Label {
            id: label
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.Wrap     // The window is narrow, and a long file name would hide with whom.
            maximumLineCount: 2
        }
    }
}
