pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "../components"

// The contact list. While `choosing`, a click ticks a contact for one of the group actions.
ColumnLayout {
    id: root

    required property Activities activities
    readonly property Contacts contacts: activities.contacts
    property bool choosing: false
    property var chosen: []
    property var menuActions: []

    spacing: 0
    onChoosingChanged: {
        chosen = []
        if (choosing) activities.lookForCamera()
    }

    function search() { filter.forceActiveFocus() }

    function toggle(sipId) {
        chosen = chosen.includes(sipId) ? chosen.filter(other => other !== sipId) : chosen.concat(sipId)
    }

    // `point` is in the window.
    function showMenuAt(point) {
        const place = list.mapFromItem(null, point.x, point.y)
        const index = list.contains(place) ? list.indexAt(place.x, place.y + list.contentY) : -1
        if (index < 0) return
        const contact = contacts.describe(rows.get(index).sipId)
        const uses = activities.actionsFor(contact)
        menuActions = uses.concat(activities.relationActionsFor(contact))
        const items = menuActions.map((action, number) =>
            (number > 0 && number === uses.length ? '<menuitem type="separator"/>' : "") +
            `<menuitem label="${Codec.escapeXml(action.text)}" data="${number}" enabled="${action.enabled}"/>`)
        Host.sendXml("SHOWCONTEXTMENU", `<X>${point.x}</X><Y>${point.y}</Y><Menu>|<root>${items.join("")}</root>|</Menu>`)
    }

    RowLayout {
        Layout.margins: Theme.margin
        Layout.rightMargin: Theme.unit
        Layout.bottomMargin: Theme.unit / 2
        spacing: Theme.unit / 2

        TextField {
            id: filter
            Layout.fillWidth: true
            Layout.rightMargin: Theme.unit / 2
            iconName: "search"
            placeholderText: qsTr("Search contacts")
            Keys.onEscapePressed: clear()
            Keys.onDownPressed: list.forceActiveFocus()
        }
        IconButton {
            text: qsTr("Add a contact")
            iconName: "person_add"
            onClicked: addDialog.open()
        }
        IconButton {
            text: qsTr("Choose several")
            iconName: "group"
            checked: root.choosing
            onClicked: root.choosing = !root.choosing
        }
    }
    ListPane {
        id: list
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.leftMargin: Theme.unit
        Layout.rightMargin: Theme.unit
        loading: !root.contacts.loaded && error === ""
        error: root.contacts.loaded ? "" : root.contacts.error
        emptyIcon: filter.text ? "search" : "people_outline"
        emptyText: filter.text ? qsTr("No contact matches your search.")
                               : qsTr("You have no contacts yet. Add someone by their user name; yours is %1.").arg(root.contacts.session.sipId)
        Accessible.name: qsTr("Contact list")
        onRetry: root.contacts.refresh()

        model: ContactRows {
            id: rows
            contacts: root.contacts
            filter: filter.text
        }
        delegate: ContactRow {
            choosing: root.choosing
            chosen: root.chosen.includes(sipId)
            onClicked: {
                list.currentIndex = index
                list.forceActiveFocus()
                if (choosing && status === "Active") root.toggle(sipId)
            }
            onActivated: {
                if (status !== "Active") cardWanted()
                else if (choosing) root.toggle(sipId)
                else root.activities.open(root.contacts.describe(sipId))
            }
            onAnswered: accept => root.contacts.answer(sipId, accept)
            onChatWanted: Host.send("STARTIM", {sipid: sipId})
            onCallWanted: root.activities.call(sipId)
            onCardWanted: card.show(sipId)
        }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.margins: Theme.unit
        implicitHeight: 12 * Theme.unit
        visible: root.choosing
        radius: Theme.radius
        color: Theme.raised

        Caption {
            x: 12
            y: 10
            text: [root.chosen.length > 1 ? qsTr("%1 chosen").arg(root.chosen.length) : qsTr("Choose two or more contacts")]
                .concat(root.activities.hasCamera ? [] : [qsTr("A video conference needs a camera")]).join(" · ")
        }
        ActionTiles {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            columns: 5
            actions: root.activities.groupActionsFor(root.chosen)
            onChosen: root.choosing = false
        }
    }
    Connections {
        target: root.contacts

        function onChanged() { update.start() }
    }
    // Presences come in bursts.
    Timer {
        id: update
        interval: 30
        onTriggered: rows.update()
    }
    ContactCard {
        id: card
        activities: root.activities
    }
    AddContactDialog {
        id: addDialog
        contacts: root.contacts
    }
}
