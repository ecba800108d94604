pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import "components"
import "history"
import "library"

// The window "STOCKS".
ScreenRoot {
    models: [quotes]

    Catalogue { id: quotes; name: "quotes" }
    HistoryList {
        anchors.fill: parent
        anchors.margins: Theme.margin
        spacing: Theme.margin
        history: quotes
        emptyIcon: "trending_up"
        emptyText: qsTr("The service lists no quotes.")
        Accessible.name: qsTr("Quotes")

        delegate: PersonRow {
            id: row

            required property var modelData
            readonly property real change: parseFloat(modelData.change) || 0

            width: ListView.view.width - Theme.margin
            name: modelData.symbol ?? ""
            detail: modelData.name ?? ""

            Title {
                text: row.modelData.price ?? ""
            }
            Label {
                Layout.preferredWidth: 10 * Theme.unit
                horizontalAlignment: Text.AlignRight
                text: row.modelData.change ?? ""
                color: row.change < 0 ? Theme.warning : Theme.accent
            }
            Icon {
                name: row.change < 0 ? "trending_down" : row.change > 0 ? "trending_up" : "trending_flat"
                color: Theme.mutedText
            }
        }
    }
}
