import QtQuick

// One line of plain text. Set `wrapMode` for more.
Text {
    property bool muted: false

    textFormat: Text.PlainText
    color: muted ? Theme.mutedText : Theme.text
    font.family: Theme.fontFamily
    font.pixelSize: Theme.bodySize
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
