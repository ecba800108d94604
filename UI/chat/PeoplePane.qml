import QtQuick
import QtQuick.Layouts
import "../components"

// The people of a conversation, beside it: each {name, detail, lit, picture, presence}.
Rectangle {
    property alias people: list.model

    Layout.fillHeight: true
    implicitWidth: 22 * Theme.unit
    color: Qt.tint(Theme.background, Qt.alpha(Theme.surface, 0.5))

    ListPane {
        id: list
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Accessible.name: qsTr("People")

        delegate: PersonRow {
            required property var modelData

            width: ListView.view.width
            size: 4 * Theme.unit
            name: modelData.name
            nameLines: 2    // The pane is narrow, and a telephone number must be read whole.
            detail: modelData.detail
            lit: modelData.lit ?? false
            picture: modelData.picture ?? ""
            presence: modelData.presence ?? ""
        }
    }
}
