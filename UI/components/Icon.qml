import QtQuick

// A glyph of the Material icon font, by its name: "call_end".
Text {
    property string name
    property int size: 20

    text: name
    textFormat: Text.PlainText
    color: Theme.text
    font.family: Theme.iconFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
