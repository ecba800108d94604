pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "components/Format.js" as Format
import "history"

// The window "OFFLINEMSGS": what was written while the user could not be reached.
ScreenRoot {
    models: [messages]

    OfflineList {
        id: messages
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.unit

        Title {
            Layout.margins: Theme.unit
            text: qsTr("While you were away")
        }
        Banner {
            Layout.fillWidth: true
            text: list.count > 0 ? messages.error : ""
            error: true
        }
        HistoryList {
            id: list
            history: messages
            emptyIcon: "mail_outline"
            emptyText: qsTr("No messages. What your contacts write while you are offline will wait here.")
            Accessible.name: qsTr("Messages")

            delegate: ListRow {
                id: row

                required property var modelData

                implicitHeight: implicitContentHeight + 2 * padding
                padding: 12
                leftPadding: Theme.unit
                rightPadding: Theme.unit
                text: modelData.displayName + ": " + modelData.text
                Keys.onDeletePressed: messages.remove("deleteMessage", modelData.id)
                onActivated: Host.send("STARTIM", {sipid: modelData.from})

                contentItem: RowLayout {
                    spacing: Theme.unit / 2

                    Avatar {
                        Layout.alignment: Qt.AlignTop
                        name: row.modelData.displayName
                    }
                    ColumnLayout {
                        Layout.leftMargin: Theme.unit
                        spacing: Theme.unit / 2

                        RowLayout {
                            spacing: Theme.unit

                            Label {
                                Layout.fillWidth: true
                                Layout.maximumWidth: Math.ceil(implicitWidth)
                                text: row.modelData.displayName
                                font.weight: Font.DemiBold
                            }
                            Caption {
                                text: Format.moment(new Date(row.modelData.time * 1000))
                            }
                            Caption {
                                visible: row.modelData.unread
                                text: qsTr("New")
                                color: Theme.accent
                            }
                        }
                        TextEdit {
                            Layout.fillWidth: true
                            readOnly: true
                            selectByMouse: true
                            textFormat: TextEdit.PlainText
                            wrapMode: TextEdit.Wrap
                            text: row.modelData.text
                            font: Theme.font
                            color: Theme.text
                            selectionColor: Theme.accent
                            selectedTextColor: Theme.textOnAccent
                        }
                    }
                    IconButton {
                        Layout.alignment: Qt.AlignTop
                        text: qsTr("Reply")
                        iconName: "reply"
                        onClicked: row.activated()
                    }
                    IconButton {
                        Layout.alignment: Qt.AlignTop
                        text: qsTr("Delete")
                        iconName: "delete"
                        ink: hovered ? Theme.red : Theme.mutedText
                        onClicked: messages.remove("deleteMessage", row.modelData.id)
                    }
                }
            }
        }
    }
}
