import QtQuick
import iLumerio
import "Format.js" as Format

// The main screen's contacts, for another screen: each is {sipid, name, presence, picture}.
QtObject {
    property var all: []
    property bool loaded: false

    function find(sipId) { return all.find(contact => contact.sipid === sipId) }
    function nameOf(sipId) { return find(sipId)?.name ?? sipId }
    function pictureOf(sipId) { return find(sipId)?.picture ?? "" }
    function presenceOf(sipId) { return find(sipId)?.presence ?? "" }
    // As the engine sees it: a number, or someone who is not a contact, never is.
    function isOnline(sipId) { return !["", "Offline"].includes(presenceOf(sipId)) }

    function handleCONTACTLIST(data) {
        all = Format.list(data.contact)
        loaded = true
    }

    function handlePRESENCE(data) {
        all = all.map(contact => contact.sipid === data.sipid ? Object.assign({}, contact, {presence: data.State}) : contact)
    }

    Component.onCompleted: Host.send("GETCONTACTLIST", {source: Host.windowName})
}
