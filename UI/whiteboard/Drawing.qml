import QtQuick
import iLumerio

// What two people have drawn. A stroke is {time, colour, width, points}, with x and y by turns in `points`, on a board
// of `size`. Both sides keep the strokes in the same order: by time, and the leader's first.
QtObject {
    readonly property size size: Qt.size(1200, 1000)
    readonly property int maxPoints: 80     // So that a stroke fits one datagram.
    // What a board keeps, and draws again at every change. A long session, or a peer that sends without end, loses
    // its oldest strokes rather than all our memory.
    readonly property int maxStrokes: 1000

    property string sipId
    property string name
    property bool leads: false
    property var strokes: []
    property real latest: 0

    signal changed

    function send(message) { Host.send("WB", {buddy: sipId, wbdata: Codec.toBase64(JSON.stringify(message))}) }

    function insert(stroke, byLeader) {
        latest = Math.max(latest, stroke.time)
        const entry = Object.assign({}, stroke, {order: 2 * stroke.time + (byLeader ? 0 : 1)})
        strokes = strokes.concat([entry]).sort((a, b) => a.order - b.order).slice(-maxStrokes)
        changed()
    }

    function draw(colour, width, points) {
        const stroke = {time: Math.max(Date.now(), latest + 1), colour, width, points}
        insert(stroke, leads)
        send(stroke)
    }

    function wipe(until) {
        strokes = strokes.filter(stroke => stroke.time > until)
        changed()
    }

    function clear() {
        latest = Math.max(Date.now(), latest)
        wipe(latest)
        send({clear: latest})
    }

    function isStroke(value) {
        const within = (number, most) => Number.isFinite(number) && number >= 0 && number <= most
        return within(value.time, 1e14) && /^#[0-9a-f]{6}$/.test(value.colour) && within(value.width, 100)
            && Array.isArray(value.points) && value.points.length >= 2 && value.points.length <= 2 * maxPoints
            && value.points.length % 2 === 0
            && value.points.every(number => within(number, size.width))
    }

    function handleWHITEBOARDPARAMS(data) {
        sipId = data.buddy
        name = data.dinfo
    }

    function handleWHITEBOARDSTATE(data) { leads = data.leads === "true" }

    function handleWHITEBOARDDATA(data) {
        let message
        try {
            message = JSON.parse(Codec.fromBase64(data.wbdata)) ?? {}
        } catch (malformed) {
            return
        }
        if (Number.isFinite(message.clear)) wipe(message.clear)
        else if (isStroke(message)) insert(message, !leads)
    }
}
