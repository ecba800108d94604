import QtQuick
import QtQuick.Layouts

// A sentence about what went wrong, or with `notice` about what happened. Hidden while `text` is empty.
Rectangle {
    id: root

    property string text
    property bool notice: false
    property bool dismissible: false

    signal dismissed

    visible: text !== ""
    implicitHeight: Math.max(row.implicitHeight + Theme.unit, 5 * Theme.unit)
    radius: Theme.radius
    color: Qt.tint(Theme.surface, Qt.alpha(icon.color, 0.12))
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: Theme.unit / 2
        spacing: Theme.unit

        Icon {
            id: icon
            name: root.notice ? "info" : "warning"
            color: root.notice ? Theme.accent : Theme.warning
        }
        Label {
            Layout.fillWidth: true
            text: root.text
            wrapMode: Text.Wrap
            topPadding: 4
            bottomPadding: 4
            Accessible.ignored: true
        }
        IconButton {
            visible: root.dismissible
            implicitHeight: 4 * Theme.unit
            text: qsTr("Dismiss")
            iconName: "close"
            onClicked: root.dismissed()
        }
    }
}
