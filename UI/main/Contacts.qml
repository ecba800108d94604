import QtQuick
import iLumerio
import "Peers.js" as Peers

// The service owns the contact list. Each change goes there first, and then to the engine, which tells the peer.
SessionModel {
    id: root

    property var byId: new Map()       // The service's descriptions.
    property var presences: new Map()
    property var pictures: new Map()
    property var wantedPictures: []
    property bool loaded: false
    property string error
    property int edits: 0              // A list that was asked for before an edit may not hold it.
    property int requests: 0           // Those who wait for the user's answer.

    readonly property Timer poll: Timer {
        running: root.session.signedIn
        interval: root.refreshInterval
        repeat: true
        onTriggered: root.refresh()
    }

    readonly property Timer settling: Timer {
        interval: 5000
    }

    signal changed

    onChanged: requests = Array.from(byId.values()).filter(contact => contact.status === "Authorize").length

    onStarted: {
        settling.restart()
        refresh()
    }
    onEnded: {
        for (const map of [byId, presences, pictures]) map.clear()
        wantedPictures = []
        loaded = false
        error = ""
        changed()
    }

    // What the views show of one contact. That someone has blocked the user is not given away.
    function describe(sipId) {
        const contact = byId.get(sipId) ?? {displayName: sipId, status: "", customMessage: "", videoProfileUrl: ""}
        return {sipId, name: contact.displayName, message: contact.customMessage, videoUrl: contact.videoProfileUrl,
                status: contact.status === "IAmBlocked" ? "Active" : contact.status,
                presence: contact.status === "Active" && presences.get(sipId) || "Offline",
                picture: pictures.get(sipId) ?? ""}
    }

    function all() {
        const key = contact => contact.name.toLowerCase() + " " + contact.sipId
        return Array.from(byId.keys(), describe).sort((a, b) => key(a) < key(b) ? -1 : 1)
    }

    function refresh(done) {
        const before = edits
        error = ""
        session.call("getContacts", {}, reply => {
            if (edits !== before) return refresh(done)
            adopt(reply.contacts)
            if (done) done()
        }, sentence => error = sentence)
    }

    // The engine hears of what is new to us, since the peer's own notice may have been lost.
    function adopt(contacts) {
        const news = contacts.filter(contact => {
            const known = byId.get(contact.sipId)
            return !known || known.status !== contact.status && contact.status === "Active"
        })
        byId = new Map(contacts.map(contact => [contact.sipId, contact]))
        publishNames(contacts)
        if (!loaded || news.length > 0) Host.send("P2P_CONTACTS", Peers.contactList(news))
        if (!loaded && !news.some(contact => contact.status === "Active")) fetchPictures([session.sipId])
        loaded = true
        changed()
    }

    function publishNames(contacts) {
        Host.send("DISPLAYINFO", {info: contacts.map(contact => contact.sipId + "|" + contact.displayName).join(";")})
    }

    // `told` makes the engine's command of the service's reply.
    function edit(method, body, told, failed) {
        session.call(method, body, contact => {
            ++edits
            const gone = method === "deleteContact" || body.accept === false
            if (gone) byId.delete(contact.sipId); else byId.set(contact.sipId, contact)
            presences.delete(contact.sipId)
            publishNames([contact])
            told(Peers.keys(contact), contact)
            changed()
        }, sentence => {
            (failed ?? session.warn)(sentence)
            refresh()
        })
    }

    function request(login, done, failed) {
        edit("requestContact", {sipId: login}, keys => {
            Host.send("P2P_ADDCONTACT", keys)
            done()
        }, failed)
    }

    function answer(sipId, accept) {
        edit("answerRequest", {sipId, accept}, keys => {
            Host.send("P2P_AUTHORIZE_CONTACT", Object.assign(keys, {Action: accept ? "ACCEPTED" : "REJECTED"}))
            if (accept) fetchPictures([sipId])
        })
    }

    function block(sipId) { edit("blockContact", {sipId}, () => Host.send("P2P_BLOCKCONTACT", {SIPID: sipId})) }

    function unblock(sipId) {
        edit("unblockContact", {sipId}, keys => {
            Host.send("P2P_UNBLOCKCONTACT", keys)
            refresh()
        })
    }

    function remove(sipId) {
        edit("deleteContact", {sipId}, (keys, contact) => {
            pictures.delete(sipId)
            Host.send(contact.status === "Pending" ? "P2P_DELETEPENDINGCONTACT" : "P2P_DELETECONTACT", keys)
        })
    }

    // One at a time, so that a long list holds up no other request.
    function fetchPictures(sipIds) {
        const idle = wantedPictures.length === 0
        wantedPictures = wantedPictures.concat(sipIds)
        if (idle) fetchNextPicture()
    }

    function fetchNextPicture() {
        if (wantedPictures.length === 0) return
        const sipId = wantedPictures[0]
        session.call("getPicture", {sipId}, reply => {
            const none = "0"
            Host.send("CACHEBUDDYIMAGES", {sipid0: sipId, imgdata0: reply.data || none})
            if (!reply.data && pictures.delete(sipId)) changed()
            wantedPictures.shift()
            fetchNextPicture()
        }, () => wantedPictures = [])
    }

    function handlePRESENCE(data) {
        presences.set(data.sipid, data.State)
        if (byId.get(data.sipid)?.status === "IAmBlocked" && data.State !== "Offline") refresh()
        changed()
    }

    // Comes before the PRESENCE that it belongs to. Who was there at sign-in, or only was busy, is no news.
    function handleCANSHOWTOAST(data) {
        if (!settling.running && describe(data.sipid).presence === "Offline") Host.send("SHOWTOAST", {sipid: data.sipid})
    }

    function handleBUDDYCHECK() {
        refresh(() => Host.send("BUDDYCHECK", Peers.numbered("sipid", Array.from(byId.values(), c => c.sipId + ":" + c.status))))
    }

    function handleAUTH_REQUEST() { refresh() }
    function handleBUDDY_CONFIRM() { refresh() }
    function handleBUDDY_CONFIRMDELETE() { refresh() }
    function handleBUDDY_REMOVEAUTH() { refresh() }
    function handleP2P_CONTACT_ACCEPTED() { refresh() }
    function handleCUSTOMMSGUPDATE() { refresh() }
    function handleVIDEOPROFILEUPDATE() { refresh() }
    function handleGETBUDDYCUSTOMPICS(data) { fetchPictures(Object.values(data)) }

    // The file's name stays when the picture changes; the query gets past the image cache.
    function handleBUDDYCUSTOMPICPATH(data) {
        pictures.set(data.sipid, data.path ? data.path + "?" + Date.now() : "")
        changed()
    }

    function handleGETCONTACTLIST(data) {
        const element = (name, text) => `<${name}>${Codec.escapeXml(text)}</${name}>`
        const entries = all().filter(contact => contact.status === "Active").map(contact =>
            "<contact>" + element("sipid", contact.sipId) + element("name", contact.name) +
            element("presence", contact.presence) + element("picture", contact.picture) + "</contact>")
        Host.sendXml("CONTACTLIST", element("source", data.source) + entries.join(""))
    }
}
