import QtQuick
import "../components/ChatText.js" as ChatText
import "../components/Format.js" as Format

// The lines of a conversation. `kind` is mine, theirs, or event for a remark between them.
ListModel {
    id: root

    // Lines of one author that follow each other within this time are shown as one group.
    readonly property int groupMilliseconds: 5 * 60000
    property string groupKey
    property real groupStart
    property var sentLines: new Map()   // The index of the last line that was sent as that code.
    property var keptLines: []          // Those that the service keeps until the contact signs in.

    // Returns the line's index.
    function add(kind, author, text, when = new Date()) {
        const opens = kind + author !== groupKey || when - groupStart > groupMilliseconds
        if (opens) groupStart = when.getTime()
        groupKey = kind + author
        const tone = ChatText.toneOf(text)
        append({kind, author, opens, body: tone ? "♪ " + tone : text, time: Format.moment(when), remark: "", failed: false})
        return count - 1
    }

    function addEvent(text) { add("event", "", text) }
    function remark(index, text, failed = false) { set(index, {remark: text, failed}) }

    function keep(index, text) {
        remark(index, text)
        keptLines.push(index)
    }

    function remarkKept(text) {
        for (const index of keptLines) remark(index, text)
        keptLines = []
    }
}
