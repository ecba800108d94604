import QtQuick
import QtQuick.Templates as T

// A list with its empty, loading and failed states. Give it an `Accessible.name`.
ListView {
    id: root

    property bool loading: false
    property string error
    property string emptyText
    property string emptyIcon

    signal retry

    clip: true
    reuseItems: true
    activeFocusOnTab: count > 0 || activeFocus
    boundsBehavior: Flickable.StopAtBounds
    Accessible.role: Accessible.List
    T.ScrollBar.vertical: ScrollBar {}

    Placeholder {
        parent: root
        visible: root.count === 0
        iconName: root.loading ? "" : root.error ? "cloud_off" : root.emptyIcon
        text: root.loading ? qsTr("Loading…") : root.error || root.emptyText

        ProgressBar {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 15 * Theme.unit
            visible: root.loading
            indeterminate: true
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.error !== "" && !root.loading
            text: qsTr("Try again")
            onClicked: root.retry()
        }
    }
}
