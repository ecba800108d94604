pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "components"
import "whiteboard"

// The windows "WB.".
ScreenRoot {
    id: root

    readonly property var pens: [{name: qsTr("Black"), colour: "#1c1f26"}, {name: qsTr("Blue"), colour: "#2f6bff"},
                                 {name: qsTr("Red"), colour: "#e03131"}, {name: qsTr("Green"), colour: "#2f9e44"}]
    property string colour: pens[0].colour
    property bool thick: false
    property bool erasing: false

    models: [shared, contacts]

    Drawing { id: shared }
    ContactBook { id: contacts }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            PersonRow {
                visible: root.width >= 60 * Theme.unit
                name: shared.name
                picture: contacts.pictureOf(shared.sipId)
                presence: contacts.presenceOf(shared.sipId)
                detail: qsTr("Whiteboard")
            }
            Repeater {
                model: root.pens

                IconButton {
                    id: swatch

                    required property var modelData

                    text: modelData.name
                    checked: !root.erasing && root.colour === modelData.colour
                    onClicked: {
                        root.colour = modelData.colour
                        root.erasing = false
                    }

                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 6
                        radius: width / 2
                        color: swatch.modelData.colour
                        border.color: Theme.text
                    }
                }
            }
            IconButton {
                text: qsTr("Thick line")
                iconName: "line_weight"
                checked: root.thick
                onClicked: root.thick = !root.thick
            }
            IconButton {
                text: qsTr("Eraser")
                iconName: "format_color_reset"
                checked: root.erasing
                onClicked: root.erasing = !root.erasing
            }
            IconButton {
                enabled: shared.strokes.length > 0
                text: qsTr("Clear the board")
                iconName: "delete"
                onClicked: question.open()
            }
        }
        Banner {
            Layout.fillWidth: true
            radius: 0
            text: contacts.presenceOf(shared.sipId) === "Offline" ? qsTr("%1 is offline, and does not see what you draw now.").arg(shared.name) : ""
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.margin

            Board {
                anchors.centerIn: parent
                width: Math.floor(Math.min(parent.width, parent.height * shared.size.width / shared.size.height))
                height: Math.floor(zoom * shared.size.height)
                drawing: shared
                colour: root.erasing ? "#ffffff" : root.colour
                penWidth: root.erasing ? 50 : root.thick ? 16 : 6
            }
        }
    }
    Dialog {
        id: question
        title: qsTr("Clear the board?")
        text: qsTr("It is cleared for %1 too.").arg(shared.name)
        acceptText: qsTr("Clear")
        destructive: true
        onAccepted: {
            close()
            shared.clear()
        }
    }
}
