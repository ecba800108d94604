import QtQuick

// A count of things that are new. Hidden at 0.
Rectangle {
    id: root

    property int count: 0

    visible: count > 0
    implicitWidth: Math.max(height, number.implicitWidth + 10)
    implicitHeight: 18
    radius: height / 2
    color: Theme.accent

    Caption {
        id: number
        anchors.centerIn: parent
        text: root.count > 99 ? "99+" : root.count
        color: Theme.textOnAccent
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
}
