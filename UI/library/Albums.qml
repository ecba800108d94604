import QtQuick
import iLumerio
import "../components/Format.js" as Format

// The user's albums, and the files of the chosen one.
QtObject {
    property var names: []
    property string current
    property var files: []  // URLs.
    property string size
    property string error

    function send(command, file) {
        error = ""
        Host.send(command, {name: current, file})
    }

    function choose(name) {
        current = name
        send("GETALBUM")
    }

    function create(name) {
        current = name
        send("CREATEALBUM")
    }

    function handleALBUMLIST(data) {
        names = Format.list(data.albums.album).map(album => album.name)
        choose(names.includes(current) ? current : names[0] ?? "")
    }

    function handleALBUMDETAILS(data) {
        files = Format.list(data.files.file).map(file => file.src)
        size = data.size
    }

    function handleALBUMERROR() { error = qsTr("An album holds at most 100 pictures. Choose fewer.") }
    function handleALBUMSNOTSAVED() {
        error = qsTr("Your albums could not be saved, and this change lasts only until you quit. Make room on the disk, then make it again.")
    }
}
