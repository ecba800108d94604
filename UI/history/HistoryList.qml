import QtQuick
import QtQuick.Layouts
import "../components"

// The rows of a History. It keeps its place when one is removed.
ListPane {
    id: root

    required property History history
    property var entries: history.entries

    Layout.fillWidth: true
    Layout.fillHeight: true
    loading: history.loading
    error: history.error
    onRetry: history.load()
    onEntriesChanged: {
        const top = contentY - originY
        model = entries
        forceLayout()
        contentY = originY + Math.max(0, Math.min(top, contentHeight - height))
    }
}
