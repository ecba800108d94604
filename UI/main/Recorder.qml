import QtQuick
import iLumerio

// Records a voice message, a video message or the video profile, and sends it to the service.
SessionModel {
    id: root

    enum Step { Ready, Recording, Recorded, Sending }

    property string kind  // "voice", "video" or "profile"; empty while nothing is being recorded.
    property var recipient: ({sipId: "", name: "", picture: ""})
    property int step: Recorder.Ready
    property int seconds: 0
    property int level: 0   // Of the microphone while recording, from 0 to maxLevel.
    property string error

    readonly property bool video: kind !== "voice"
    readonly property string medium: video ? "VIDEO" : "VOICE"
    readonly property int maxSeconds: video ? 60 : 180
    readonly property int maxLevel: 9

    readonly property Timer clock: Timer {
        running: root.step === Recorder.Recording
        repeat: true
        onTriggered: if (++root.seconds >= root.maxSeconds) root.stop()
    }

    onEnded: reset("")

    function reset(newKind) {
        kind = newKind
        step = Recorder.Ready
        seconds = 0
        error = ""
    }

    function open(newKind, contact) {
        close()
        recipient = contact
        reset(newKind)
    }

    function close() {
        discard()
        reset("")
    }

    function discard() {
        stop()
        if (step === Recorder.Recorded) Host.send("CANCEL" + medium + "RECORDING")
    }

    function record() {
        discard()
        reset(kind)
        step = Recorder.Recording
        Host.send("START" + medium + "RECORDING")
    }

    function stop() {
        if (step !== Recorder.Recording) return
        step = Recorder.Recorded
        Host.send("STOP" + medium + "RECORDING")
    }

    function send(subject) {
        stop()
        step = Recorder.Sending
        if (kind === "profile") Host.send("SENDVIDEOPROFILEDATA", {from: session.sipId, aid: session.account.aid})
        else Host.send("SEND" + medium + "RECORDINGDATA", {from: session.sipId, to: recipient.sipId, subject, seconds})
    }

    function fail(sentence) {
        reset(kind)
        error = sentence
    }

    function sent(type) {
        Host.send("SYNCHRONIZEEVENT2", {to: recipient.sipId, type, action: "add"})
        session.inform(qsTr("Your message for %1 has been sent.").arg(recipient.name))
        reset("")
    }

    function notSent() { fail(qsTr("The service did not take the recording. Check your connection and record it again.")) }

    function handleSTOPRECORDING() { stop() }
    function handleCHANGEMICLEVEL(data) { level = Number(data.Level) }
    function handleVOICERECORDINGFAILED() { fail(qsTr("The microphone cannot be used. Connect one, or choose another in the preferences.")) }
    function handleVIDEORECORDINGFAILED() { fail(qsTr("The camera cannot be used. Connect one, or choose another in the preferences.")) }
    function handleSAVEVOICEMESSAGERESULT() { sent("VoiceMessage") }
    function handleSAVEVIDEOMESSAGERESULT() { sent("VideoMessage") }
    function handleSAVEVOICEMESSAGEERROR() { notSent() }
    function handleSAVEVIDEOMESSAGEERROR() { notSent() }
    function handleSAVEVIDEOPROFILEERROR() { notSent() }

    function handleSAVEVIDEOPROFILERESULT() {
        session.inform(qsTr("Your video profile has been saved."))
        reset("")
    }
}
