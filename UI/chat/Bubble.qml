import QtQuick
import "../components"

// One line of a Transcript.
Column {
    id: root

    required property string kind
    required property string author
    required property string body
    required property string time
    required property string remark
    required property bool opens
    required property bool failed

    readonly property bool mine: kind === "mine"
    readonly property int room: width - 2 * Theme.margin
    readonly property int widest: Math.min(0.78 * room, 70 * Theme.unit)

    topPadding: opens ? 12 : 3
    spacing: 4

    Caption {
        x: Theme.margin
        width: root.room
        visible: root.opens || root.kind === "event"
        horizontalAlignment: root.kind === "event" ? Text.AlignHCenter : root.mine ? Text.AlignRight : Text.AlignLeft
        text: root.kind === "event" ? root.body : [root.author, root.time].filter(Boolean).join(" · ")
    }
    Rectangle {
        x: Theme.margin + (root.mine ? root.room - width : 0)
        width: words.contentWidth + 2 * words.x
        height: words.height + 2 * words.y
        visible: root.kind !== "event"
        radius: 2 * Theme.radius
        color: root.mine ? Theme.accent : Theme.raised

        TextEdit {
            id: words
            x: 12
            y: Theme.unit
            width: root.widest - 2 * x
            text: root.body
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignLeft
            readOnly: true
            selectByMouse: true
            font: Theme.font
            color: root.mine ? Theme.textOnAccent : Theme.text
            selectionColor: color
            selectedTextColor: root.mine ? Theme.accent : Theme.raised
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Caption {
        x: Theme.margin
        width: root.room
        visible: text !== ""
        horizontalAlignment: Text.AlignRight
        wrapMode: Text.Wrap
        text: root.remark
        color: root.failed ? Theme.warning : Theme.mutedText
    }
}
