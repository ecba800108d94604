import QtQuick

// The contacts that match `filter`, in groups. Rows are rewritten in place, so that the list stays where it is scrolled.
ListModel {
    id: root

    required property Contacts contacts
    property string filter

    readonly property var headings: [qsTr("Requests"), qsTr("Online"), qsTr("Offline"), qsTr("Invited"), qsTr("Blocked")]

    function groupOf(contact) {
        return {Authorize: 0, Pending: 3, Blocked: 4}[contact.status] ?? (contact.presence === "Offline" ? 2 : 1)
    }

    function update() {
        const wanted = filter.trim().toLowerCase()
        const groups = headings.map(() => [])
        for (const contact of contacts.all()) {
            if (contact.name.toLowerCase().includes(wanted) || contact.sipId.includes(wanted)) groups[groupOf(contact)].push(contact)
        }
        let index = 0
        groups.forEach((group, number) => group.forEach((contact, place) => {
            contact.heading = place === 0 ? headings[number] + " · " + group.length : ""
            set(index++, contact)
        }))
        if (count > index) remove(index, count - index)
    }

    onFilterChanged: update()
    Component.onCompleted: update()
}
