import QtQuick
import iLumerio

// The account with a telephone provider, which the service keeps. Its keys are those of the command PSTN, and
// BalanceServer, BalanceRequest and BalanceInterval, which the command BALANCEINFO is given after sign-in.
QtObject {
    id: root

    property var account: ({})
    property bool loaded: false
    property bool edited: false
    property bool saving: false
    property string error

    function set(key, value) {
        account = Object.assign({}, account, {[key]: value})
        edited = true
    }

    function load() {
        error = ""
        WebService.call(root, "getDialOut", {}, (reply, failure) => {
            if (failure) error = failure.message; else account = reply.account
            loaded = !failure
        })
    }

    function completed() {
        if (!account.Username) return {}
        return Object.assign({}, account, {ProxyAddress: account.ProxyAddress || account.Domain,
                                           ProxyPort: account.ProxyPort || "5060",
                                           ExpirationHeader: account.ExpirationHeader || "3600"})
    }

    // `done` is told whether all is stored.
    function save(done) {
        if (!edited) return done(true)
        if (account.Username && !account.Domain) {
            error = qsTr("Enter your provider's domain, or clear the user name.")
            return done(false)
        }
        saving = true
        WebService.call(root, "setDialOut", {account: completed()}, (reply, failure) => {
            saving = false
            error = failure ? failure.message : ""
            done(!failure)
        })
    }

    Component.onCompleted: load()
}
