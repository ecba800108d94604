import QtQuick
import "../components"

// A card around the place where the client draws one party's video.
Rectangle {
    id: root

    required property rect place
    property var party
    property url picture
    property bool host: false

    x: place.x - Theme.unit
    y: place.y - Theme.unit
    width: place.width + 2 * Theme.unit
    height: place.height + 6 * Theme.unit
    visible: Boolean(party)
    radius: Theme.radius
    color: Theme.surface

    Rectangle {
        x: Theme.unit
        y: Theme.unit
        width: root.place.width
        height: root.place.height
        color: "black"

        Avatar {
            anchors.centerIn: parent
            size: 9 * Theme.unit
            name: root.party?.name ?? ""
            picture: root.picture
        }
    }
    Label {
        id: name
        x: 12
        anchors.bottom: parent.bottom
        width: status.x - x - Theme.unit
        height: 5 * Theme.unit
        text: root.party?.name ?? ""
        font.weight: Font.Medium
    }
    Caption {
        id: status
        x: root.width - width - name.x
        anchors.verticalCenter: name.verticalCenter
        text: root.host ? qsTr("Host")
            : ({invited: qsTr("Invited"), joined: qsTr("Joined"), absent: qsTr("Did not join"), left: qsTr("Left")})[root.party?.phase] ?? ""
    }
}
