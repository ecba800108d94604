pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "library"

// The part of the window "MYALBUMS" above the thumbnails.
ScreenRoot {
    models: [albums]

    Albums { id: albums }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        anchors.bottomMargin: Theme.unit
        spacing: Theme.unit

        RowLayout {
            ComboBox {
                Layout.fillWidth: true
                enabled: albums.names.length > 0
                model: albums.names
                displayText: albums.current || qsTr("No albums")
                Accessible.name: qsTr("Album")
                onActivated: index => albums.choose(albums.names[index])
            }
            IconButton {
                enabled: albums.names.length > 0
                text: qsTr("Add pictures")
                iconName: "add_a_photo"
                onClicked: albums.send("ADDFILESTOALBUM")
            }
            IconButton {
                enabled: albums.names.length > 0
                text: qsTr("Delete the album")
                iconName: "delete"
                onClicked: deletion.open()
            }
            Button {
                fill: Theme.accent
                text: qsTr("New album")
                onClicked: creation.open()
            }
        }
        Banner {
            Layout.fillWidth: true
            text: albums.error
            error: true
        }
        ListPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: albums.files
            emptyIcon: "photo_library"
            emptyText: albums.names.length > 0 ? qsTr("This album is empty. Add pictures to it.") : qsTr("Make an album to show to your contacts.")
            Accessible.name: qsTr("Pictures")

            delegate: ListRow {
                id: row

                required property string modelData

                implicitHeight: Theme.controlHeight
                rightPadding: 6 * Theme.unit
                text: decodeURIComponent(modelData.split("/").pop())

                IconButton {
                    x: row.width - width - Theme.unit
                    text: qsTr("Take %1 out").arg(row.text)
                    iconName: "close"
                    onClicked: albums.send("DELETEFILEFROMALBUM", row.modelData)
                }
            }
        }
        Caption {
            visible: albums.files.length > 0
            text: qsTr("Pictures: %1 · %2").arg(albums.files.length).arg(albums.size)
        }
    }
    Dialog {
        id: creation

        readonly property string name: field.text.trim().replace(/\s+/g, " ")

        title: qsTr("New album")
        acceptText: qsTr("Create")
        acceptable: name !== "" && !albums.names.includes(name)
        onOpened: field.input.forceActiveFocus()
        onClosed: field.text = ""
        onAccepted: {
            albums.create(name)
            close()
        }

        Field {
            id: field
            label: qsTr("Name")
            onAccepted: if (creation.acceptable) creation.accepted()
        }
    }
    Dialog {
        id: deletion
        title: qsTr("Delete %1?").arg(albums.current)
        text: qsTr("The pictures stay on your disk.")
        acceptText: qsTr("Delete")
        destructive: true
        onAccepted: {
            albums.send("DELETEALBUM")
            close()
        }
    }
}
