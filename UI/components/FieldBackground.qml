import QtQuick

Rectangle {
    property bool focused: false

    radius: Theme.radius
    color: Theme.surface
    border.color: focused ? Theme.accent : Theme.outline
}
