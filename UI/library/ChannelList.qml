pragma ComponentBehavior: Bound
import QtQuick
import "../components"
import "../history"

// A catalogue of named things, of which one is picked with a click.
HistoryList {
    id: root

    property int chosen: -1
    readonly property string chosenName: entries[chosen]?.name ?? ""

    signal picked(var entry)

    delegate: ListRow {
        required property var modelData
        required property int index

        implicitHeight: 5 * Theme.unit
        text: modelData.name ?? ""
        highlighted: activeFocus || root.chosen === index
        Keys.onReturnPressed: clicked()
        onClicked: {
            root.chosen = index
            root.picked(modelData)
        }
    }
}
