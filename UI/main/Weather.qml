import QtQuick
import iLumerio

// The temperature at the station that the user has chosen among the service's reports.
SessionModel {
    id: root

    property var stations: []
    property string icao
    property string temperature  // Empty while unknown.
    readonly property string place: stations.find(station => station.icao === icao)?.name ?? icao

    readonly property Timer poll: Timer {
        running: root.session.signedIn && root.icao !== ""
        interval: 15 * root.refreshInterval
        repeat: true
        onTriggered: root.refresh(() => {}, () => {})
    }

    onEnded: icao = temperature = ""

    function refresh(done, failed) {
        session.call("getCatalogue", {name: "weather"}, reply => {
            stations = reply.items
            decode()
            done()
        }, failed)
    }

    function decode() {
        const report = stations.find(station => station.icao === icao)?.metar
        temperature = ""
        if (report) Host.sendXml("PARSEWEATHER", `<icao>${Codec.escapeXml(icao)}</icao><info>|${Codec.escapeXml(report)}|</info>`)
    }

    function choose(station) {
        icao = station
        Host.send("STOREWEATHER", {icao})
        decode()
    }

    function handleGETWEATHER(data) {
        icao = data.icao
        if (icao) refresh(() => {}, () => {})
    }

    function handleWEATHERINFO(data) {
        if (data.icao === icao) temperature = data.status === "true" ? data.temp + " °C" : ""
    }
}
