import QtQuick
import iLumerio

// Stands in for every screen: it repeats each event as a command, and calls the web service when told to.
Rectangle {
    id: root
    color: "#203040"

    function onMessageFromVC(name, data) {
        Host.send("GOT", {window: Host.windowName, event: name, json: JSON.stringify(data), missing: undefined})
        if (name === "POST") {
            WebService.call(root, data.method, JSON.parse(Codec.fromBase64(data.body)), (reply, error) => {
                if (reply?.token) WebService.token = reply.token
                Host.send("ANSWER", {json: Codec.toBase64(JSON.stringify({reply, error}))})
            })
        }
    }

    QtObject {
        Component.onCompleted: Host.send("FLASHREADY")
    }
}
