pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "../components"

// Picks a contact who is online, or a telephone number.
ColumnLayout {
    id: root

    required property ContactBook book
    property var excluded: []
    property alias prompt: search.placeholderText

    readonly property string wanted: search.text.trim().toLowerCase()
    readonly property var number: /^[+*#\d][\d*#() -]*$/.test(wanted)
                                  ? [{sipid: wanted.replace(/[() -]/g, ""), name: wanted, picture: "", presence: ""}] : []
    readonly property var choices: number.concat(book.all.filter(contact =>
        contact.presence !== "Offline" && !excluded.includes(contact.sipid) && contact.name.toLowerCase().includes(wanted)))

    signal picked(string sipId)

    spacing: Theme.unit / 2
    onVisibleChanged: if (visible) search.forceActiveFocus(); else search.clear()

    TextField {
        id: search
        Layout.fillWidth: true
        iconName: "search"
        Accessible.name: qsTr("Name or number")
        onAccepted: if (root.choices.length > 0) root.picked(root.choices[0].sipid)
    }
    ListPane {
        Layout.fillWidth: true
        Layout.fillHeight: true
        model: root.choices
        loading: !root.book.loaded
        emptyText: root.wanted ? qsTr("Nobody of that name is online.") : qsTr("Nobody else is online. You can type a number.")
        Accessible.name: qsTr("Contacts online")

        delegate: ListRow {
            id: row

            required property var modelData

            implicitHeight: 5.5 * Theme.unit
            leftPadding: 6 * Theme.unit
            text: modelData.name
            onClicked: root.picked(modelData.sipid)
            onActivated: root.picked(modelData.sipid)

            Avatar {
                x: Theme.unit
                anchors.verticalCenter: parent.verticalCenter
                size: 4 * Theme.unit
                name: row.modelData.name
                picture: row.modelData.picture
                presence: row.modelData.presence
            }
        }
    }
}
