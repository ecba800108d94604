import QtQuick
import iLumerio
import "../components"
import "../components/Format.js" as Format
import "Peers.js" as Peers

// What can be done with one contact or with several. An action is {text, icon, enabled, run}.
SessionModel {
    id: root

    required property Contacts contacts
    required property Recorder recorder

    property var features: ({})     // The last ALLOWFEATURE.
    property bool callOnDoubleClick: false
    property string balance
    property string dialOutStatus: "200"    // Of the dial-out account's registration, as the last REGISTERRESPONSE says.
    property var parties: []        // Whom the list that was asked for is to be shared with.
    property bool hasCamera: true   // As the last look for one found.
    property bool startsVideoConference: false    // Once the camera is found.

    readonly property int maxVideoGuests: 3
    // The last list asked for, {dialog: "applications" or "albums", choices}, until its dialog takes it: the dialogs
    // are made while the first sign-in runs, and a chat window may ask for a list before they are there.
    property var listed: null
    // The notice that a contact is offline, {sipId, sentence}, which is wrong once they are back.
    property var offlineNotice: null
    readonly property Connections presenceWatch: Connections {
        target: root.contacts
        function onChanged() { root.liftOfflineNotice() }
    }
    readonly property Connections chatRequests: Connections {
        target: Requests
        function onApplicationsWanted(sipId) { root.askForApplications("STARTAPPSHARING", [sipId]) }
    }
    // An empty list of windows is never sent, so the dialog says there is none once no list has come within this
    // while; at once, it would flash that sentence before most lists.
    readonly property Timer unlisted: Timer {
        interval: 400
        onTriggered: {
            root.raise()
            root.listed = {dialog: "applications", choices: []}
        }
    }

    signal ringToneWanted(var contact)
    signal deletionWanted(var contact)

    onEnded: {
        unlisted.stop()
        listed = null
        offlineNotice = null
        features = {}
        balance = ""
        dialOutStatus = "200"
    }

    // Empty while the dial-out account is registered.
    readonly property string dialOutProblem: {
        switch (dialOutStatus) {
        case "200": return ""
        case "401": case "403": case "407": case "999":
            return qsTr("The dial-out server refuses your user name or password. Check them in the preferences.")
        case "408": case "1111":
            return qsTr("The dial-out server cannot be reached, so numbers cannot be called. iLumerio keeps trying.")
        default:
            return qsTr("The dial-out server refused the registration (%1), so numbers cannot be called. iLumerio keeps trying.").arg(dialOutStatus)
        }
    }

    function allows(feature, use = "basic") { return (features[feature]?.[use] ?? "on") === "on" }

    function open(contact) {
        if (callOnDoubleClick) call(contact.sipId); else Host.send("STARTIM", {sipid: contact.sipId})
    }

    function call(sipId) {
        const contact = contacts.describe(sipId)
        if (contact.status !== "" && contact.presence === "Offline") {
            refuse(qsTr("%1 is offline. You can write, or leave a voice message.").arg(contact.name))
            offlineNotice = {sipId, sentence: session.notice}
        } else if (features.call?.basic === "putonhold") {
            refuse(qsTr("Put your current call on hold first."))
        } else {
            session.notice = ""
            Host.send("PLACECALL", {sipid: sipId, video: "off"})
        }
    }

    function liftOfflineNotice() {
        if (!offlineNotice || contacts.describe(offlineNotice.sipId).presence === "Offline") return
        if (session.notice === offlineNotice.sentence) session.notice = ""
        offlineNotice = null
    }

    function writeSms(numbers) {
        Host.send("SHOWBROADCASTSMS", Object.assign(Peers.numbered("sipid", numbers), Peers.numbered("name", numbers)))
    }

    function ask(command, sipIds) {
        parties = sipIds
        Host.send(command, {sipid: sipIds[0]})
    }

    function askForApplications(command, sipIds) {
        unlisted.restart()
        ask(command, sipIds)
    }

    function action(text, icon, enabled, run) { return {text, icon, enabled, run} }

    function actionsFor(contact) {
        if (contact.status !== "Active") return []
        const sipid = contact.sipId
        const send = command => () => Host.send(command, {sipid})
        const live = feature => contact.presence !== "Offline" && allows(feature)
        return [
            action(qsTr("Chat"), "chat", true, send("STARTIM")),
            action(qsTr("Call"), "call", true, () => call(sipid)),
            action(qsTr("Video call"), "videocam", live("video"), send("STARTVIDEO")),
            action(qsTr("Send a file"), "attach_file", live("filetransfer"), send("STARTFILETRANSFER")),
            action(qsTr("Whiteboard"), "gesture", live("whiteboard"), send("STARTWHITEBOARD")),
            action(qsTr("View desktop"), "desktop_windows", live("desktopsharing"), send("STARTDESKTOPSHARE")),
            action(qsTr("Share a window"), "web_asset", live("appsharing"), () => askForApplications("STARTAPPSHARING", [sipid])),
            action(qsTr("Show an album"), "photo_library", live("albumsharing"), () => ask("GETALBUMS", [sipid])),
            action(qsTr("Stream audio"), "music_note", live("audiostreaming"), send("STARTAUDIOSTREAMING")),
            action(qsTr("Stream video"), "movie", live("videostreaming"), send("STARTVIDEOSTREAMING")),
            action(qsTr("Voice message"), "mic", allows("voicemessage"), () => recorder.open("voice", contact)),
            action(qsTr("Video message"), "voice_chat", allows("videomessage"), () => recorder.open("video", contact)),
            action(qsTr("Video profile"), "account_box", contact.videoUrl !== "",
                   () => Host.send("VIEWVIDEO", {title: qsTr("Video Profile"), sipid, url: contact.videoUrl})),
            action(qsTr("Ring tone"), "notifications", true, () => ringToneWanted(contact))
        ]
    }

    function relationActionsFor(contact) {
        const sipId = contact.sipId
        const remove = action(qsTr("Delete"), "delete", true, () => deletionWanted(contact))
        return {
            Active: [action(qsTr("Block"), "block", true, () => contacts.block(sipId)), remove],
            Blocked: [action(qsTr("Unblock"), "undo", true, () => contacts.unblock(sipId)), remove],
            Pending: [action(qsTr("Withdraw"), "undo", true, () => contacts.remove(sipId))],
            Authorize: [action(qsTr("Accept"), "check", true, () => contacts.answer(sipId, true)),
                        action(qsTr("Decline"), "close", true, () => contacts.answer(sipId, false))]
        }[contact.status] ?? []
    }

    function groupActionsFor(sipIds) {
        const chosen = sipIds.map(contacts.describe)
        const data = Peers.numbered("sipid", sipIds)
        const names = Peers.numbered("name", chosen.map(contact => contact.name))
        const live = chosen.length > 1 && chosen.every(contact => contact.presence !== "Offline")
        return [
            action(qsTr("Group chat"), "forum", live, () => Host.send("STARTGROUPCHAT", data)),
            action(qsTr("Conference"), "call", live && allows("call", "conference"), () => Host.send("STARTAUDIOCONF", data)),
            Object.assign(action(qsTr("Video"), "videocam",
                                 hasCamera && live && sipIds.length <= maxVideoGuests && allows("video", "conference"),
                                 () => startVideoConference(sipIds)),
                          {reason: hasCamera ? "" : qsTr("A video conference needs a camera")}),
            action(qsTr("Share"), "web_asset", live && allows("appsharing", "conference"), () => askForApplications("APPSHARECONF", sipIds)),
            action(qsTr("Broadcast"), "record_voice_over", sipIds.length > 0,
                   () => Host.send("SHOWBROADCASTIM", Object.assign(names, data)))
        ]
    }

    function shareApplication(appid, control, voice) {
        const data = {appid, voice, mode: control ? "Full Control" : "View Only"}
        if (parties.length === 1) Host.send("EXECUTEAPPSHARING", Object.assign(data, {sipid: parties[0]}))
        else Host.send("EXECUTEAPPSHARINGCONF", Object.assign(data, Peers.numbered("sipid", parties)))
    }

    function shareAlbum(name) { Host.send("STARTALBUMSHARING", {name, sipid: parties[0]}) }

    // Other windows start activities too, and their user must see what came of it.
    function raise() { Host.send("BRINGWINDOWTOFRONT", {window: "MAIN"}) }

    function refuse(sentence) {
        session.warn(sentence)
        raise()
    }

    function handleALLOWFEATURE(data) { features = data }
    function handleSYSTEMCONFIG(data) { callOnDoubleClick = data.DoubleClickAction === "Call" }
    function handleBALANCE(data) { balance = data.balance }
    function handleREGISTERRESPONSE(data) { dialOutStatus = data.code }
    function handleOPENSMS(data) { writeSms([data.sipid]) }
    function handleCANPLACECALL(data) { call(data.sipid) }
    function handlePLACECALLERROR() { refuse(qsTr("You are in a call with them already.")) }
    function handleAPPSHAREERROR() { refuse(qsTr("That window has been closed. Choose another.")) }
    function handleMAXFILESIZEERROR() { refuse(qsTr("That file is too large. Choose one of at most 50 MB.")) }

    function handleUNABLETO(data) {
        refuse(data.feature === "call"
               ? qsTr("The call cannot be placed. Check that they are online and that you have a free line; a number needs a dial-out account.")
               : qsTr("That cannot be started now. Check that they are online, and end what is running already."))
    }

    // Looked for again before every conference, since a camera may have gone or come meanwhile.
    function lookForCamera() { Host.send("CHECKCAMERAFORVIDEOCONF") }

    function startVideoConference(sipIds) {
        startsVideoConference = true
        ask("CHECKCAMERAFORVIDEOCONF", sipIds)
    }

    function handleCHECKCAMERAFORVIDEOCONF(data) {
        hasCamera = data.availability === "true"
        if (!startsVideoConference) return
        startsVideoConference = false
        if (hasCamera) Host.send("STARTVIDEOCONF", Peers.numbered("sipid", parties))
        else refuse(qsTr("A video conference needs a camera. Connect one, and choose it in the preferences."))
    }

    function handleSHOWAPPLICATIONS(data) {
        parties = [data.sipid]
        handleAPPSHARECONF(data)
    }

    function handleAPPSHARECONF(data) {
        unlisted.stop()
        raise()
        listed = {dialog: "applications",
                  choices: Format.list(data.app).map(app => ({text: Format.windowTitle(Codec.fromBase64(app.name)), value: app.appid}))}
    }

    function handleALBUMLIST(data) {
        listed = {dialog: "albums", choices: Format.list(data.albums.album).map(album => ({text: album.name, value: album.name}))}
    }
}
