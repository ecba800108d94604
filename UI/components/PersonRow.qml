import QtQuick
import QtQuick.Layouts

// A person's picture and name above a line about them. Its children go at the right.
RowLayout {
    id: root

    property string name
    property string detail
    property bool lit: false
    property int nameLines: 1   // A longer name is cut short.
    property alias picture: avatar.picture
    property alias presence: avatar.presence
    property alias size: avatar.size
    property alias iconName: avatar.iconName

    spacing: 12

    Avatar {
        id: avatar
        name: root.name
    }
    ColumnLayout {
        spacing: 2

        Label {
            Layout.fillWidth: true
            text: root.name
            font.weight: Font.DemiBold
            wrapMode: root.nameLines > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: root.nameLines
        }
        Caption {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.detail
            color: root.lit ? Theme.accent : Theme.mutedText
        }
    }
}
