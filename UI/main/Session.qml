import QtQuick
import iLumerio
import "../components"
import "Peers.js" as Peers

// Signing in and out, which the web service and the engine must do in step.
QtObject {
    id: root

    enum Phase { SignedOut, Asking, Starting, SignedIn, Leaving }

    property int phase: Session.SignedOut
    readonly property bool signedIn: phase === Session.SignedIn
    property string login
    property string password
    property bool remember: true
    property string error            // Why the user is not signed in.
    property string notice           // What went wrong, or was done, while signed in.
    property string noticeKind: "warning"  // "information", "warning" or "error".
    property string version
    property var account: ({})       // The reply to signIn.
    property var dialOut: ({})       // The account with a telephone provider, as the service keeps it.
    readonly property string sipId: account.sipId ?? ""

    property int attempt: 0          // A reply to an earlier attempt is dropped.
    property bool rejoining: false   // The attempt began by itself, after the session broke.
    property string leavingCommand
    readonly property Timer patience: Timer {
        interval: 2000
        onTriggered: root.finishLeaving()
    }

    signal started
    signal ended

    function tell(kind, sentence) {
        noticeKind = kind
        notice = sentence
    }

    function inform(sentence) { tell("information", sentence) }
    function warn(sentence) { tell("warning", sentence) }
    function fail(sentence) { tell("error", sentence) }

    // A method of the web service. Without `failed` a refusal becomes the notice.
    function call(method, body, done, failed) {
        const mine = attempt
        WebService.call(root, method, body, (reply, failure) => {
            if (mine !== attempt) return
            if (!failure) {
                if (done) done(reply)
            } else if (failure.status === 401 && signedIn) {
                error = failure.message
                signOut()
            } else {
                (failed ?? warn)(failure.message)
            }
        })
    }

    function createAccount(displayName) {
        begin()
        call("createAccount", {login, password, displayName}, signIn, end)
    }

    function signIn() {
        begin()
        call("getServers", {login, password}, servers => {
            phase = Session.Starting
            Host.send("P2P_PRELOGIN", {loginid: servers.sipId, pwd: password, Reflector: servers.reflector,
                                       TunnelIP: servers.tunnelIp, TunnelPort: servers.tunnelPort, AutoLogin: remember})
        }, end)
    }

    function begin() {
        Host.send("CANCELNETWORKCHECK")
        WebService.forgetConnections()
        error = ""
        rejoining = false
        phase = Session.Asking
    }

    function start(reply) {
        account = reply
        WebService.token = reply.token
        Site.mediaUrl = reply.mediaUrl
        call("getDialOut", {}, answer => {
            dialOut = answer.account
            if (dialOut.Username) Host.send("PSTN", dialOut)
            Host.send("WEBSERVERURLPREFIX", {url: reply.mediaUrl})
            Host.send("P2PSTART", {AID: reply.aid, Desktop: true})
            const previous = reply.previousSession
            if (!previous) return
            Host.send("P2P_TERMINATEEXISTINGSESSION",
                      Object.assign(Peers.keys(previous), {SID: previous.sid, NEWSID: previous.newSid}))
        }, abandon)
    }

    function abandon(reason) {
        Host.send("P2PFAILED")
        end(reason)
    }

    function end(reason) {
        ++attempt
        WebService.token = ""
        phase = Session.SignedOut
        error = reason
        notice = ""
        ended()
    }

    function setRemember(on) {
        remember = on
        if (!on) Host.send("DISABLEAUTOLOGIN")
    }

    function signOut() { leave("P2P_LOGOUT") }
    function quit() { leave("EXIT2") }

    // The service is told first, but one that does not answer keeps nobody from leaving.
    function leave(command) {
        leavingCommand = command
        phase = Session.Leaving
        ++attempt
        if (!WebService.token) return finishLeaving()
        patience.restart()
        call("signOut", {}, finishLeaving, finishLeaving)
    }

    function finishLeaving() {
        patience.stop()
        ++attempt
        Host.send(leavingCommand)
    }

    function handleWS_URL() { Host.send("MAINREADY", {attempts: 0}) }
    function handleCURRENTVERSION(data) { version = data.version }
    function handlePREFERENCESNOTSAVED(data) {
        fail(data.reason === "diskfull"
             ? qsTr("Your preferences could not be saved, and they apply only until you quit. Make room on the disk, then save them again.")
             : qsTr("Your preferences could not be saved, and they apply only until you quit."))
    }
    // Before a sign-in, where the password is typed.
    function handleKEYSNOTSAVED(data) {
        const sentence = data.reason === "diskfull"
                ? qsTr("Your password cannot be remembered, because the disk is full and the keys that protect it cannot be saved. Make room on the disk, then sign in again.")
                : qsTr("Your password cannot be remembered, because the keys that protect it cannot be saved in iLumerio's folder.")
        if (signedIn) fail(sentence); else error = sentence
    }
    function handleLASTLOGIN(data) { login = login || data.userid }
    function handleTRAYSIGNOUT() { signOut() }
    function handleTRAYEXIT2() { quit() }

    function handleAUTOLOGINNOW(data) {
        login = data.uid
        password = data.pwd
        remember = data.remember === "true"
        signIn()
    }

    function handleP2P_PRELOGIN_RESPONSE(data) {
        if (phase !== Session.Starting) return
        call("signIn", {login, password, ip: data.ip, port: data.port, natIp: data.natip, natPort: data.natport,
                        natType: data.nattype}, start, abandon)
    }

    function handleREGISTERRESPONSE() {
        if (phase !== Session.Starting) return
        phase = Session.SignedIn
        // The provider's balance server answers this, now and at every interval, with the balance.
        if (dialOut.Username && dialOut.BalanceServer) {
            Host.send("BALANCEINFO", {header: dialOut.BalanceServer, body: dialOut.BalanceRequest || "balance",
                                      timer: dialOut.BalanceInterval || "300"})
        }
        if (rejoining) {
            rejoining = false
            error = ""
            inform(qsTr("The connection to the service broke, and you have been signed in again."))
        }
        started()
    }

    function handleSIGNEDOUT() {
        password = ""
        end(error)
    }

    function handleSIGNINERROR(data) {
        const sentences = {
            nonetwork: qsTr("The network connection is lost. You will be signed in again as soon as it is back."),
            tunnelfailed: qsTr("The connection to the service broke. Signing in again…"),
            multilogin: qsTr("You have signed in on another computer, so you were signed out here.")
        }
        end(sentences[data.reason] ?? qsTr("The connection failed (%1). Sign in again.").arg(data.reason))
        if (data.reason === "nonetwork") {
            Host.send("STARTNETWORKCHECK")
        } else if (data.reason === "tunnelfailed" && password) {
            // The sentence stays in view while the new attempt runs.
            const reason = error
            signIn()
            error = reason
            rejoining = true
        } else {
            password = ""
        }
    }

    // The check cannot start while no adapter has an address.
    readonly property Timer nextNetworkCheck: Timer {
        interval: 2000
        onTriggered: if (root.phase === Session.SignedOut) Host.send("STARTNETWORKCHECK")
    }

    function handleSTOPNETWORKCHECK() { nextNetworkCheck.restart() }

    function handleNETWORKAVAILABLE() {
        if (phase === Session.SignedOut && password) signIn()
    }
}
