import QtQuick

// What stands in the middle of a pane that has nothing else to show. Its children go below the sentence.
Column {
    id: root

    property string iconName
    property string text

    anchors.centerIn: parent
    width: Math.min(parent.width - 2 * Theme.margin, 44 * Theme.unit)
    spacing: 1.5 * Theme.unit

    Icon {
        width: root.width
        visible: name !== ""
        name: root.iconName
        size: 40
        color: Theme.mutedText
    }
    Label {
        width: root.width
        text: root.text
        muted: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
