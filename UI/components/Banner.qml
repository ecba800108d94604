import QtQuick
import QtQuick.Layouts
import iLumerio

// A sentence about what may keep the user from something, with `error` about what failed, or with `notice` about
// what happened. Hidden while `text` is empty. A notice that may be dismissed goes by itself once it has been read.
Rectangle {
    id: root

    property string text
    property bool notice: false
    property bool error: false
    property bool dismissible: false

    signal dismissed

    visible: text !== ""
    onTextChanged: if (reading.running) reading.restart()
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
            name: root.error ? "error" : root.notice ? "info" : "warning"
            color: root.error ? Theme.error : root.notice ? Theme.accent : Theme.warning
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
    // As a toast does, it waits while the pointer rests on it.
    HoverHandler {
        id: hover
    }
    Timer {
        id: reading
        interval: Reading.timeFor(root.text)
        running: root.visible && root.notice && !root.error && root.dismissible && !hover.hovered
        onTriggered: root.dismissed()
    }
}
