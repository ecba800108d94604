pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "components"
import "prefs"

// The window "PREFS".
ScreenRoot {
    id: root

    property Page page: general

    models: [preferences]
    onPageChanged: preferences.stopTest()

    Preferences { id: preferences }
    DialOut { id: dialOut }

    component Tab: ListRow {
        id: tab

        required property Page page
        property string iconName

        width: parent.width
        implicitHeight: 5 * Theme.unit
        leftPadding: 5.5 * Theme.unit
        focusPolicy: Qt.TabFocus
        text: page.title
        highlighted: root.page === page
        Accessible.role: Accessible.PageTab
        onClicked: root.page = page
        onActivated: root.page = page

        Icon {
            x: 12
            height: tab.height
            name: tab.iconName
            color: tab.highlighted ? Theme.accent : Theme.mutedText
        }
        FocusRing {
            visible: tab.visualFocus
        }
    }

    Rectangle {
        id: tabs
        width: 19 * Theme.unit
        height: parent.height
        color: Theme.surface

        Column {
            anchors.fill: parent
            anchors.margins: Theme.unit
            anchors.topMargin: 14
            spacing: Theme.unit / 2

            Tab { page: general; iconName: "tune" }
            Tab { page: sound; iconName: "headset_mic" }
            Tab { page: camera; iconName: "videocam" }
            Tab { page: telephone; iconName: "dialpad" }
            Tab { page: advanced; iconName: "build" }
        }
    }
    Item {
        anchors.fill: parent
        anchors.margins: Theme.margin
        anchors.leftMargin: tabs.width + 3 * Theme.unit
        anchors.rightMargin: 3 * Theme.unit
        enabled: preferences.loaded

        GeneralPage { id: general; visible: root.page === general; preferences: preferences }
        SoundPage { id: sound; visible: root.page === sound; preferences: preferences }
        CameraPage { id: camera; visible: root.page === camera; preferences: preferences }
        DialOutPage { id: telephone; visible: root.page === telephone; dialOut: dialOut }
        AdvancedPage { id: advanced; visible: root.page === advanced; preferences: preferences }

        RowLayout {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: Theme.unit

            Button {
                flat: true
                text: qsTr("Cancel")
                onClicked: preferences.cancel()
            }
            Button {
                enabled: !dialOut.saving
                fill: Theme.accent
                text: qsTr("Save")
                onClicked: dialOut.save(stored => {
                    if (stored) preferences.save(); else root.page = telephone
                })
            }
        }
    }
}
