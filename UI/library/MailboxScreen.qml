pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "../components"
import "../components/Format.js" as Format
import "../history"

// The messages of a Mailbox, to play and to delete.
ScreenRoot {
    property alias kind: mailbox.kind
    property alias emptyText: list.emptyText

    models: [mailbox]

    Mailbox { id: mailbox; kind: "voice" }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.unit

        Banner {
            Layout.fillWidth: true
            text: list.count > 0 ? mailbox.error : ""
        }
        HistoryList {
            id: list
            history: mailbox
            emptyIcon: mailbox.kind === "voice" ? "voicemail" : "voice_chat"
            Accessible.name: qsTr("Messages")

            delegate: ListRow {
                id: row

                required property var modelData

                text: modelData.displayName
                Keys.onDeletePressed: mailbox.discard(modelData)
                onActivated: mailbox.play(modelData)

                contentItem: PersonRow {
                    name: row.text
                    lit: row.modelData.unread
                    detail: [lit ? qsTr("New") : "", Format.moment(new Date(row.modelData.time * 1000)),
                             mailbox.kind === "voice" ? row.modelData.text : ""].filter(Boolean).join(" · ")

                    // The client does not tell when a message has ended, so this stands beside Play.
                    IconButton {
                        visible: mailbox.playing === String(row.modelData.id)
                        text: qsTr("Stop")
                        iconName: "stop"
                        onClicked: mailbox.stop()
                    }
                    IconButton {
                        text: qsTr("Play")
                        iconName: "play_arrow"
                        onClicked: row.activated()
                    }
                    IconButton {
                        text: qsTr("Delete")
                        iconName: "delete"
                        ink: Theme.mutedText
                        onClicked: mailbox.discard(row.modelData)
                    }
                }
            }
        }
    }
}
