import QtQuick
import iLumerio

// What contacts see of the user: name, message, picture, presence and video profile.
SessionModel {
    property string name
    property string message
    property string videoUrl
    property string picture
    property string presence: "Online"
    property bool doNotDisturb: false

    readonly property var presenceTexts: ({Online: qsTr("Online"), Away: qsTr("Away"), Busy: qsTr("Busy"),
                                           Offline: qsTr("Appear offline")})

    onStarted: show(session.account)
    onEnded: {
        picture = ""
        presence = "Online"
        doNotDisturb = false
    }

    function show(profile) {
        name = profile.displayName
        message = profile.customMessage
        videoUrl = profile.videoProfileUrl
        Host.send("DISPLAYINFO", {info: profile.sipId + "|" + name})
    }

    function announce(type, action, data) { Host.send("SYNCHRONIZEEVENT", {type, action, data}) }

    function save(displayName, customMessage, done, failed) {
        session.call("setProfile", {displayName, customMessage}, profile => {
            show(profile)
            announce("CustomMessage", "add", message)
            done()
        }, failed)
    }

    function setPresence(value) { Host.send("CHANGEPRESENCE", {state: value === "Offline" ? "Appear Offline" : value}) }

    function setDoNotDisturb(on) {
        doNotDisturb = on
        Host.send("DONOTDISTURB", {mode: on ? "on" : "off"})
    }

    function removePicture() {
        session.call("setPicture", {data: ""}, () => {
            Host.send("DELETECUSTOMPICTURE")
            picture = ""
            announce("Avatar", "delete")
        })
    }

    function videoChanged(action) {
        session.call("getProfile", {}, show)
        announce("VideoProfile", action)
    }

    function removeVideo() { session.call("deleteVideoProfile", {}, () => videoChanged("delete")) }
    function playVideo() { Host.send("VIEWVIDEO", {title: qsTr("Video Profile"), sipid: session.sipId, url: videoUrl}) }

    function handlePRESENCECHANGED(data) {
        presence = Object.keys(presenceTexts).find(key => data.presence.toUpperCase().endsWith(key.toUpperCase())) ?? "Online"
    }

    // The file's name stays when the picture changes; the query gets past the image cache.
    function handleSHOWCUSTOMPICTURE(data) { picture = data.path + "?" + Date.now() }
    function handleUPLOADCUSTOMPICTURE(data) { session.call("setPicture", {data: data.imgdata}, () => announce("Avatar", "add")) }
    function handleCUSTOMPICTUREERROR() { session.warn(qsTr("That picture cannot be read. Choose a JPEG, PNG, GIF or BMP file.")) }
    function handleSAVEVIDEOPROFILERESULT() { videoChanged("add") }
}
