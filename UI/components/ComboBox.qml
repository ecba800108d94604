import QtQuick
import QtQuick.Templates as T

// Give it an `Accessible.name`.
T.ComboBox {
    id: control

    implicitWidth: 25 * Theme.unit
    implicitHeight: Theme.controlHeight
    leftPadding: 12
    rightPadding: Theme.controlHeight
    opacity: enabled ? 1 : Theme.disabledOpacity

    contentItem: Label {
        text: control.displayText
    }
    indicator: Icon {
        x: control.width - width
        width: Theme.controlHeight
        height: control.height
        name: "expand_more"
        color: Theme.mutedText
    }
    background: FieldBackground {
        focused: control.visualFocus
    }
    delegate: ListRow {
        id: row

        required property int index

        width: control.width
        height: Theme.controlHeight
        text: control.textAt(index)
        highlighted: control.highlightedIndex === index
    }
    popup: T.Popup {
        y: control.height + Theme.unit / 2
        width: control.width
        height: Math.min(implicitContentHeight, 7 * Theme.controlHeight)
        margins: Theme.unit
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            T.ScrollBar.vertical: ScrollBar {}
        }
        background: FieldBackground {}
    }
}
