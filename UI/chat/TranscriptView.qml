import QtQuick
import QtQuick.Templates as T
import "../components"

// Stays at the newest line, unless the user has scrolled back.
ListPane {
    id: root

    property bool following: true

    function follow() { if (following) positionViewAtEnd() }

    function showNewest() {
        following = true
        follow()
    }

    function scroll(distance) {
        contentY = Math.max(originY, contentY + distance)
        following = contentY >= originY + contentHeight - height
        follow()
    }

    emptyIcon: "chat_bubble_outline"
    currentIndex: -1
    keyNavigationEnabled: false
    Accessible.name: qsTr("Messages")
    onCountChanged: Qt.callLater(follow)
    onHeightChanged: Qt.callLater(follow)
    onContentHeightChanged: Qt.callLater(follow)
    onContentYChanged: if (moving || T.ScrollBar.vertical.pressed) following = atYEnd
    onMovementEnded: following = atYEnd
    Keys.onUpPressed: scroll(-Theme.controlHeight)
    Keys.onDownPressed: scroll(Theme.controlHeight)

    delegate: Bubble {
        width: ListView.view.width
    }

    Button {
        parent: root
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        visible: !root.following
        text: qsTr("Newest")
        iconName: "arrow_downward"
        onClicked: root.showNewest()
    }
}
