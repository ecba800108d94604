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
            error: true
        }
        HistoryList {
            id: list
            history: mailbox
            emptyIcon: mailbox.kind === "voice" ? "voicemail" : "voice_chat"
            Accessible.name: qsTr("Messages")

            delegate: ListRow {
                id: row

                required property var modelData
                readonly property bool playing: mailbox.playing === String(modelData.id)
                readonly property int seconds: modelData.seconds ?? 0

                text: modelData.displayName
                Keys.onDeletePressed: mailbox.discard(modelData)
                onActivated: mailbox.play(modelData)

                contentItem: PersonRow {
                    name: row.text
                    lit: row.modelData.unread
                    detail: [lit ? qsTr("New") : "", Format.moment(new Date(row.modelData.time * 1000)),
                             row.seconds > 0 ? Format.duration(row.seconds) : "",
                             mailbox.kind === "voice" ? row.modelData.text : ""].filter(Boolean).join(" · ")

                    ColumnLayout {
                        visible: row.playing
                        spacing: 2

                        ProgressBar {
                            Layout.preferredWidth: 12 * Theme.unit
                            indeterminate: row.seconds === 0 || mailbox.playedSince === 0
                            value: row.seconds > 0 ? mailbox.played / row.seconds : 0
                            Accessible.name: qsTr("Played")
                        }
                        Caption {
                            Layout.alignment: Qt.AlignRight
                            text: row.seconds > 0 ? qsTr("%1 of %2").arg(Format.duration(Math.min(mailbox.played, row.seconds)))
                                                                     .arg(Format.duration(row.seconds))
                                                  : Format.duration(mailbox.played)
                        }
                    }
                    IconButton {
                        visible: row.playing
                        text: qsTr("Stop")
                        iconName: "stop"
                        onClicked: mailbox.stop()
                    }
                    IconButton {
                        visible: !row.playing
                        text: qsTr("Play")
                        iconName: "play_arrow"
                        onClicked: row.activated()
                    }
                    IconButton {
                        text: qsTr("Delete")
                        iconName: "delete"
                        ink: hovered ? Theme.red : Theme.mutedText
                        onClicked: mailbox.discard(row.modelData)
                    }
                }
            }
        }
    }
}
