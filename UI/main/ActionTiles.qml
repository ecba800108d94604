pragma ComponentBehavior: Bound
import QtQuick

// A tile for each of a list of actions (see Activities).
Grid {
    id: root

    property var actions: []

    signal chosen

    Repeater {
        model: root.actions.length

        Tile {
            required property int index
            readonly property var entry: root.actions[index] ?? {text: "", icon: "", enabled: false}

            width: root.width / root.columns
            text: entry.text
            iconName: entry.icon
            enabled: entry.enabled
            Accessible.description: entry.reason ?? ""
            onClicked: {
                entry.run()
                root.chosen()
            }
        }
    }
}
