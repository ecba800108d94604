import QtQuick
import iLumerio

// The root of a screen. It reports ready, and hands each event to the function "handleNAME" of its `models`.
Rectangle {
    id: root

    property list<QtObject> models
    property string readyCommand: "FLASHREADY"

    color: Theme.background

    function onMessageFromVC(name, data) {
        for (let i = 0; i < models.length; ++i) {
            const handle = models[i]?.["handle" + name]
            if (handle) handle(data)
        }
    }

    Component.onCompleted: Host.send(readyCommand)
}
