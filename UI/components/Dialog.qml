import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import iLumerio

// A question or a small form over the screen. Its children go between `text` and the two buttons.
T.Popup {
    id: root

    property string title
    property string text
    property string acceptText: qsTr("OK")
    property bool acceptable: true
    property bool destructive: false  // Accepting deletes or clears something, which cannot be undone.
    default property alias fields: fields.data

    // The dialog stays open until the handler closes it, so that it can show a refusal.
    signal accepted

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Theme.margin : 0, 48 * Theme.unit)
    implicitHeight: implicitContentHeight + 2 * padding
    padding: 2.5 * Theme.unit
    modal: true
    focus: true
    // A pane of the window beside the screen is dimmed too. The keyboard is taken by hand: after a context menu the
    // screen as a whole no longer has it, and the dialog would get no key. A field of the dialog keeps its focus.
    onOpened: {
        Host.send("SCREENDIMMED", {dimmed: true})
        forceActiveFocus()
    }
    onClosed: Host.send("SCREENDIMMED", {dimmed: false})

    T.Overlay.modal: Rectangle {
        color: Qt.alpha("black", 0.6)
    }
    background: FieldBackground {
        radius: 1.5 * Theme.radius
    }
    contentItem: ColumnLayout {
        spacing: 1.5 * Theme.unit
        Accessible.role: Accessible.Dialog
        Accessible.name: root.title

        Title {
            Layout.fillWidth: true
            text: root.title
        }
        Label {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.text
            muted: true
            wrapMode: Text.Wrap
        }
        ColumnLayout {
            id: fields
            visible: children.length > 0
            spacing: Theme.unit
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.unit

            Button {
                flat: true
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            Button {
                enabled: root.acceptable
                fill: root.destructive ? Theme.red : Theme.accent
                iconName: root.destructive ? "delete" : ""
                text: root.acceptText
                onClicked: root.accepted()
            }
        }
    }
}
