pragma ComponentBehavior: Bound
import QtQuick
import "../components"

// The calls beside the current one.
Column {
    id: root

    required property Lines lines
    required property ContactBook book

    visible: lines.others.length > 0
    spacing: Theme.unit / 2

    Repeater {
        model: root.lines.others

        Rectangle {
            id: card

            required property var modelData

            width: root.width
            height: 6.5 * Theme.unit
            radius: Theme.radius
            color: Theme.surface

            PersonRow {
                anchors.fill: parent
                anchors.margins: Theme.unit
                size: 4 * Theme.unit
                name: card.modelData.name
                picture: root.book.pictureOf(card.modelData.sipId)
                detail: root.lines.statusOf(card.modelData)

                Button {
                    text: qsTr("Show")
                    Accessible.name: qsTr("Show the call with %1").arg(card.modelData.name)
                    onClicked: root.lines.chosenId = card.modelData.id
                }
            }
        }
    }
}
