pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "shares"

// The window "FILETRANSFER".
ScreenRoot {
    models: [transfers]

    Transfers { id: transfers }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.unit

        Banner {
            Layout.fillWidth: true
            text: transfers.error
        }
        ListPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.unit
            model: transfers.items
            emptyIcon: "attach_file"
            emptyText: qsTr("Files that you send and receive will be listed here.")
            Accessible.name: qsTr("Transfers")

            delegate: TransferRow {
                onOpened: transfers.open(path)
            }
        }
    }
}
