import QtQuick
import QtQuick.Layouts
import "../components"

// Something that is going on. Its children, the buttons, go after the text.
Rectangle {
    id: root

    property string iconName
    property string text
    default property alias controls: row.data

    implicitHeight: 6 * Theme.unit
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
            Layout.fillWidth: true
            text: root.text
        }
    }
}
