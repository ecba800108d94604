.pragma library

// The service's description of a contact or a session, as the keys that the P2P commands take.
function keys(peer, prefix = "") {
    const values = {SIPID: peer.sipId, AID: peer.aid, IP: peer.ip, PORT: peer.port, NATIP: peer.natIp,
                    NATPORT: peer.natPort, NATTYPE: peer.natType}
    const result = {}
    for (const key in values) result[prefix + key] = values[key]
    return result
}

// The data of P2P_CONTACTS: the user's own requests, those of others and the rest are numbered apart.
function contactList(contacts) {
    const counts = {CT: 0, IR: 0, RR: 0}
    const data = {}
    for (const contact of contacts) {
        const group = contact.status === "Pending" ? "IR" : contact.status === "Authorize" ? "RR" : "CT"
        const prefix = group + counts[group]++ + "_"
        Object.assign(data, keys(contact, prefix))
        if (group === "CT") data[prefix + "STATUS"] = contact.status
    }
    return data
}

// ["a", "b"] as {sipid0: "a", sipid1: "b"}.
function numbered(key, values) {
    const data = {}
    values.forEach((value, index) => data[key + index] = value)
    return data
}
