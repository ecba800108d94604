import QtQuick
import iLumerio
import "../components/Format.js" as Format

// The settings while they are being edited, and the device tests, of which one runs at a time.
QtObject {
    id: root

    property bool loaded: false
    property var values: ({})  // By the keys of SAVEPREFERENCES.
    property var speakers: []  // Each device is {text, value}.
    property var microphones: []
    property var cameras: []
    property string test       // "SPEAKER", "MICROPHONE", "CAMERA" or empty.
    property int level: 0
    property var resources: ({})

    readonly property int maxLevel: 9
    readonly property string noDevice: "No Device Found"

    function set(key, value) { values = Object.assign({}, values, {[key]: String(value)}) }

    // A call has it.
    function isLocked(resource) { return test === "" && resources[resource] === "locked" }

    function startTest(name, data) {
        stopTest()
        test = name
        Host.send("START" + name + "TEST", data)
    }

    function stopTest() {
        if (test) Host.send("STOP" + test + "TEST")
        test = ""
    }

    function save() {
        stopTest()
        Host.send("SAVEPREFERENCES", values)
    }

    function cancel() {
        stopTest()
        Host.send("CANCELPREFERENCES")
    }

    function devices(section) {
        return Format.list(section.Device).filter(device => device !== noDevice)
                     .map(device => ({text: device.FriendlyName ?? device, value: device.FullName ?? device}))
    }

    function handleLOADPREFERENCES(data) {
        const all = data.PREFERENCES
        const loadedValues = Object.assign({}, all.GENERAL, all.SPEAKER, all.MICROPHONE, all.CAMERA)
        delete loadedValues.Device
        for (const key in loadedValues) {
            if (loadedValues[key] === noDevice) loadedValues[key] = ""
        }
        for (const key of ["FT", "SH", "AS", "VS", "AC", "VC"]) loadedValues["Q" + key] = all.QOS[key] === "-1" ? "" : all.QOS[key]
        speakers = devices(all.SPEAKER)
        microphones = devices(all.MICROPHONE)
        cameras = devices(all.CAMERA)
        values = loadedValues
        loaded = true
    }

    function handleCHANGEMICLEVEL(data) { level = Number(data.Level) }
    function handleALLOWFEATURE(data) { resources = data.resource }
    function handleSTOPTEST() { stopTest() }
}
