import QtQuick
import QtQuick.Templates as T

// A row of a list. It shows `text`, unless it is given another `contentItem`. Return and a double click activate it.
T.ItemDelegate {
    id: control

    signal activated

    width: ListView.view ? ListView.view.width : implicitWidth
    implicitHeight: 7 * Theme.unit
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    highlighted: activeFocus
    Accessible.name: text
    Keys.onReturnPressed: activated()
    Keys.onEnterPressed: activated()
    onDoubleClicked: activated()

    contentItem: Label {
        text: control.text
        Accessible.ignored: true
    }
    background: Rectangle {
        radius: Theme.radius
        color: control.highlighted ? Theme.raised : control.hovered ? Theme.surface : "transparent"
    }
}
