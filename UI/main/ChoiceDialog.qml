pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "../components"

// Picks one of a list of {text, value}. Its children go below the list.
Dialog {
    id: root

    property var choices: []
    property alias emptyText: list.emptyText

    signal picked(string value)

    function offer(newChoices, value) {
        choices = newChoices
        list.currentIndex = Math.max(0, choices.findIndex(choice => choice.value === value))
        open()
        list.forceActiveFocus()
    }

    acceptable: choices.length > 0
    onAccepted: {
        close()
        picked(choices[list.currentIndex].value)
    }

    ListPane {
        id: list
        Layout.fillWidth: true
        implicitHeight: Math.max(2, Math.min(5, count)) * 5 * Theme.unit
        model: root.choices
        Accessible.name: root.title

        delegate: ListRow {
            required property var modelData
            required property int index

            implicitHeight: 5 * Theme.unit
            rightPadding: 5 * Theme.unit
            text: modelData.text
            highlighted: list.currentIndex === index
            onClicked: list.currentIndex = index
            onActivated: root.accepted()

            Icon {
                anchors.right: parent.right
                width: 5 * Theme.unit
                height: parent.height
                name: (parent as ListRow).highlighted ? "check" : ""
                color: Theme.accent
            }
        }
    }
}
