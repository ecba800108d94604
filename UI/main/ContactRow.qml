import QtQuick
import QtQuick.Layouts
import "../components"

// One contact, under the heading of its group when it is the first.
ListRow {
    id: root

    required property int index
    required property string sipId
    required property string name
    required property string message
    required property string status
    required property string presence
    required property string picture
    required property string heading
    property bool choosing: false
    property bool chosen: false

    // Rows pass under a still pointer while the list scrolls, and a person reaches for a row's buttons only once it
    // stops: making them for each passing row would cost every frame of the scrolling.
    readonly property bool pointedAt: (hovered && !(ListView.view?.moving ?? false) || highlighted) && !choosing

    signal answered(bool accept)
    signal chatWanted
    signal callWanted
    signal cardWanted

    text: name
    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
    topInset: heading ? 4 * Theme.unit : 0
    topPadding: topInset
    leftPadding: Theme.unit
    rightPadding: Theme.unit
    implicitHeight: 7 * Theme.unit + topInset
    Accessible.description: detail.text
    Keys.onMenuPressed: cardWanted()

    Caption {
        x: Theme.unit
        y: 12
        visible: text !== ""
        text: root.heading
        font.weight: Font.DemiBold
    }
    contentItem: RowLayout {
        spacing: 0

        Avatar {
            name: root.name
            picture: root.picture
            presence: root.status === "Active" ? root.presence : ""
            opacity: root.presence === "Offline" && root.status !== "Authorize" ? 0.6 : 1
        }
        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: Theme.unit
            spacing: 2

            Label {
                width: parent.width
                text: root.name
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            Caption {
                id: detail
                width: parent.width
                text: ({Authorize: qsTr("%1 wants to add you").arg(root.sipId), Pending: qsTr("Waiting for an answer"),
                        Blocked: qsTr("Blocked")})[root.status] ?? [root.presence, root.message].filter(Boolean).join(" · ")
                Accessible.ignored: true
            }
        }
        // Buttons are made only for the row that shows them, which keeps a long list quick.
        Loader {
            active: root.status === "Authorize"
            visible: active
            sourceComponent: Row {
                spacing: 4

                Button {
                    implicitHeight: 4 * Theme.unit
                    fill: Theme.accent
                    text: qsTr("Accept")
                    onClicked: root.answered(true)
                }
                IconButton {
                    implicitHeight: 4 * Theme.unit
                    text: qsTr("Decline")
                    iconName: "close"
                    onClicked: root.answered(false)
                }
            }
        }
        Loader {
            active: root.pointedAt && root.status !== "Authorize"
            visible: active
            sourceComponent: Row {
                IconButton {
                    visible: root.status === "Active"
                    text: qsTr("Chat with %1").arg(root.name)
                    iconName: "chat"
                    onClicked: root.chatWanted()
                }
                IconButton {
                    visible: root.status === "Active"
                    text: qsTr("Call %1").arg(root.name)
                    iconName: "call"
                    onClicked: root.callWanted()
                }
                IconButton {
                    text: qsTr("More for %1").arg(root.name)
                    iconName: "more_horiz"
                    onClicked: root.cardWanted()
                }
            }
        }
        Icon {
            Layout.rightMargin: Theme.unit
            visible: root.choosing && root.status === "Active"
            name: root.chosen ? "check_circle" : "radio_button_unchecked"
            size: 24
            color: root.chosen ? Theme.accent : Theme.mutedText
        }
    }
}
