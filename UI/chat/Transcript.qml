import QtQuick
import "../components/ChatText.js" as ChatText
import "../components/Format.js" as Format

// The lines of a conversation. `kind` is mine, theirs, or event for a remark between them.
ListModel {
    // Lines of one author that follow each other within this time are shown as one group.
    readonly property int groupMilliseconds: 5 * 60000
    property string groupKey
    property real groupStart

    // Returns the line's index.
    function add(kind, author, text) {
        const now = new Date()
        const opens = kind + author !== groupKey || now - groupStart > groupMilliseconds
        if (opens) groupStart = now.getTime()
        groupKey = kind + author
        const tone = ChatText.toneOf(text)
        append({kind, author, opens, body: tone ? "♪ " + tone : text, time: Format.moment(now), remark: "", failed: false})
        return count - 1
    }

    function addEvent(text) { add("event", "", text) }
    function remark(index, text, failed = false) { set(index, {remark: text, failed}) }
}
