import QtQuick
import QtQuick.Templates as T
import "../components"

// A page of Destinations.
Flickable {
    id: root

    default property alias rows: column.data

    contentHeight: column.height
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        x: Theme.unit
        width: root.width - 2 * Theme.unit
        topPadding: Theme.unit
    }
}
