import QtQuick
import iLumerio

// A list that the service keeps for the user. MAIN is told when its counter may have changed.
QtObject {
    id: root

    required property string listMethod
    required property string listKey
    property string countCommand
    property var listArguments: ({})

    property var entries: []
    property bool loading: true
    property string error

    signal loaded

    function call(method, body, done) {
        WebService.call(root, method, body, (reply, failure) => {
            loading = false
            error = failure ? failure.message : ""
            if (failure) return
            done(reply)
            if (countCommand) Host.send(countCommand)
        })
    }

    function load() {
        loading = true
        call(listMethod, listArguments, reply => {
            entries = reply[listKey]
            loaded()
        })
    }

    function remove(method, id) { call(method, {id}, () => entries = entries.filter(entry => entry.id !== id)) }

    Component.onCompleted: load()
}
