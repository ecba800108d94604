pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import "../components"

// Everything that can be done with one contact.
T.Popup {
    id: root

    required property Activities activities
    property var contact: activities.contacts.describe("")

    function show(sipId) {
        contact = activities.contacts.describe(sipId)
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 52 * Theme.unit
    implicitHeight: implicitContentHeight + 2 * padding
    padding: 12
    modal: true
    focus: true

    T.Overlay.modal: Rectangle {
        color: Qt.alpha("black", 0.6)
    }
    background: FieldBackground {
        radius: 1.5 * Theme.radius
    }
    contentItem: ColumnLayout {
        spacing: Theme.unit
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Actions for %1").arg(root.contact.name)

        RowLayout {
            Layout.leftMargin: Theme.unit
            Layout.topMargin: Theme.unit / 2
            spacing: 12

            Avatar {
                size: 7 * Theme.unit
                name: root.contact.name
                picture: root.contact.picture
                presence: root.contact.status === "Active" ? root.contact.presence : ""
            }
            ColumnLayout {
                spacing: 2

                Title {
                    Layout.fillWidth: true
                    text: root.contact.name
                }
                Caption {
                    Layout.fillWidth: true
                    text: [root.contact.sipId, root.contact.message].filter(Boolean).join(" · ")
                }
            }
            IconButton {
                Layout.alignment: Qt.AlignTop
                text: qsTr("Close")
                iconName: "close"
                onClicked: root.close()
            }
        }
        ActionTiles {
            Layout.preferredWidth: root.availableWidth
            columns: 4
            actions: root.activities.actionsFor(root.contact).concat(root.activities.relationActionsFor(root.contact))
            onChosen: root.close()
        }
    }

    Connections {
        target: root.activities.contacts
        enabled: root.visible

        function onChanged() {
            root.contact = root.activities.contacts.describe(root.contact.sipId)
            if (root.contact.status === "") root.close()
        }
    }
}
