import QtQuick
import QtQuick.Layouts
import "../components"

Page {
    id: root

    required property Preferences preferences

    readonly property bool testing: preferences.test === "CAMERA"
    readonly property bool locked: preferences.isLocked("cam")

    title: qsTr("Camera")

    RowLayout {
        enabled: root.preferences.cameras.length > 0
        spacing: Theme.unit

        Choice {
            Layout.fillWidth: true
            preferences: root.preferences
            key: "CSelectedDevice"
            choices: root.preferences.cameras
            Accessible.name: qsTr("Camera to use")
            onDownChanged: root.preferences.stopTest()  // The picture would hide the list.
            onActivated: root.preferences.stopTest()
        }
        Button {
            implicitWidth: 10 * Theme.unit
            enabled: !root.locked
            text: root.testing ? qsTr("Stop") : qsTr("Test")
            onClicked: root.testing ? root.preferences.stopTest()
                                    : root.preferences.startTest("CAMERA", {CSelectedDevice: root.preferences.values.CSelectedDevice})
        }
    }
    // The client draws the camera's picture over this, at (230, 150) of the window and 275 by 220.
    Rectangle {
        Layout.leftMargin: 38
        Layout.topMargin: 22
        implicitWidth: 307
        implicitHeight: 252
        radius: Theme.radius
        color: "black"

        Placeholder {
            iconName: root.preferences.cameras.length > 0 ? "videocam" : "videocam_off"
            width: 32 * Theme.unit
            text: root.preferences.cameras.length === 0 ? qsTr("No camera was found. Connect one, and open the preferences again.")
                : root.locked ? qsTr("The camera is in use, and cannot be tested now.")
                : root.testing ? qsTr("No picture comes. Another program may be using the camera.") : qsTr("Test the camera to see its picture.")
        }
    }
}
