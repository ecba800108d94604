import QtQuick
import iLumerio

// Offers the newest version that the service lists. The client checks its signature, starts it and ends.
SessionModel {
    property var offer: null  // {version, url}
    property bool downloading: false
    property real progress: 0

    onStarted: session.call("getCatalogue", {name: "upgrades"}, reply => {
        for (const item of reply.items) {
            if (item.url && isNewer(item.version, offer?.version ?? session.version)) offer = item
        }
    }, () => {})
    onEnded: dismiss()

    function isNewer(version, other) {
        const [a, b] = [version, other].map(text => String(text).split(".").map(Number))
        const first = a.findIndex((number, index) => number !== (b[index] ?? 0))
        return first >= 0 && a[first] > (b[first] ?? 0)
    }

    function install() {
        downloading = true
        Host.send("DOWNLOADUPGRADE", {url: offer.url.startsWith("files/") ? WebService.url + offer.url : offer.url})
    }

    function dismiss() {
        if (downloading) Host.send("CANCELUPGRADE")
        downloading = false
        offer = null
    }

    function handleUPGRADEPROGRESS(data) { progress = data.percent / 100 }

    function handleUPGRADEFAILED() {
        downloading = false
        session.fail(qsTr("The upgrade could not be downloaded, or is not properly signed. Try again later."))
    }
}
