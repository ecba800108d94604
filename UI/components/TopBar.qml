import QtQuick
import QtQuick.Layouts

// The strip at the top of a conversation. Its children go in a row.
Rectangle {
    default property alias content: row.data

    Layout.fillWidth: true
    implicitHeight: 8 * Theme.unit
    color: Theme.surface

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.margin
        anchors.rightMargin: 12
        spacing: Theme.unit / 2
    }
}
