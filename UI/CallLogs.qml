pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "components"
import "components/Format.js" as Format
import "history"

// The window "CALLLOGS".
ScreenRoot {
    id: root

    property string filter  // A status, or empty for all.

    readonly property var statusTexts: ({"": qsTr("All"), Missed: qsTr("Missed"), Incoming: qsTr("Incoming"), Outgoing: qsTr("Outgoing")})

    models: [log]

    CallLog {
        id: log
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.unit

        RowLayout {
            spacing: Theme.unit / 2

            Repeater {
                model: Object.keys(root.statusTexts)

                Button {
                    required property string modelData

                    implicitHeight: 4 * Theme.unit
                    implicitWidth: implicitContentWidth + 3 * Theme.unit
                    flat: true
                    text: root.statusTexts[modelData]
                    checked: root.filter === modelData
                    onClicked: root.filter = modelData
                }
            }
            Item {
                Layout.fillWidth: true
            }
            IconButton {
                enabled: log.entries.length > 0
                text: qsTr("Clear the log")
                iconName: "delete_sweep"
                onClicked: clearing.open()
            }
        }
        Banner {
            Layout.fillWidth: true
            text: list.count > 0 ? log.error : ""
            error: true
        }
        HistoryList {
            id: list
            history: log
            entries: log.entries.filter(call => root.filter === "" || call.status === root.filter)
            emptyIcon: "history"
            emptyText: root.filter ? qsTr("No such calls.") : qsTr("Your calls will be listed here.")
            Accessible.name: qsTr("Calls")

            delegate: ListRow {
                id: row

                required property var modelData
                readonly property bool missed: modelData.status === "Missed"

                leftPadding: Theme.unit
                rightPadding: Theme.unit
                text: log.nameOf(modelData.sipId)
                Keys.onDeletePressed: log.remove("deleteCallLogs", modelData.id)
                onActivated: log.callBack(modelData.sipId)

                contentItem: RowLayout {
                    spacing: Theme.unit / 2

                    Avatar {
                        name: /^[+\d]/.test(row.text) ? "#" : row.text
                    }
                    GridLayout {
                        Layout.leftMargin: Theme.unit
                        columns: 2
                        rowSpacing: 2
                        columnSpacing: 4

                        Label {
                            Layout.fillWidth: true
                            Layout.columnSpan: 2
                            text: row.text
                            font.weight: Font.Medium
                        }
                        Icon {
                            name: row.missed ? "call_missed" : row.modelData.status === "Incoming" ? "call_received" : "call_made"
                            size: 14
                            color: row.missed ? Theme.warning : Theme.mutedText
                        }
                        Caption {
                            Layout.fillWidth: true
                            text: root.statusTexts[row.modelData.status] +
                                  (row.modelData.duration > 0 ? " · " + Format.duration(row.modelData.duration) : "")
                            color: row.missed ? Theme.warning : Theme.mutedText
                        }
                    }
                    Caption {
                        Layout.rightMargin: Theme.unit
                        text: log.timeOf(row.modelData)
                    }
                    IconButton {
                        text: qsTr("Call %1").arg(row.text)
                        iconName: "call"
                        onClicked: row.activated()
                    }
                    IconButton {
                        text: qsTr("Delete")
                        iconName: "delete"
                        ink: hovered ? Theme.red : Theme.mutedText
                        onClicked: log.remove("deleteCallLogs", row.modelData.id)
                    }
                }
            }
        }
    }
    Dialog {
        id: clearing
        title: qsTr("Clear the log?")
        text: qsTr("All your calls will be taken off the list.")
        acceptText: qsTr("Clear")
        destructive: true
        onAccepted: {
            log.clear()
            close()
        }
    }
}
