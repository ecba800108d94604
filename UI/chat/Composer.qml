import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import "../components"

// Where a message is written. Return sends it, and Shift+Return breaks the line. Its children go at the left.
RowLayout {
    id: root

    property string placeholder: qsTr("Write a message")
    property int limit: 1000
    property alias length: input.length
    default property alias tools: tools.data

    readonly property bool sendable: input.text.trim() !== "" && length <= limit

    signal submitted(string text)
    signal edited

    function takeFocus() { input.forceActiveFocus() }

    function submit() {
        if (!sendable) return
        submitted(input.text.trim())
        input.clear()
    }

    function onReturn(event) {
        if (event.modifiers & Qt.ShiftModifier) input.insert(input.cursorPosition, "\n"); else submit()
    }

    Layout.fillHeight: false
    Layout.margins: 12
    spacing: Theme.unit
    onEnabledChanged: if (enabled) takeFocus()
    Component.onCompleted: takeFocus()

    Row {
        id: tools
        Layout.alignment: Qt.AlignBottom
        Layout.bottomMargin: 2
        visible: children.length > 0
    }
    FieldBackground {
        Layout.fillWidth: true
        implicitHeight: Math.min(input.implicitHeight, 15 * Theme.unit)
        radius: 2.5 * Theme.unit
        focused: input.activeFocus
        opacity: enabled ? 1 : Theme.disabledOpacity

        Flickable {
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            T.TextArea.flickable: T.TextArea {
                id: input
                implicitHeight: Math.max(5 * Theme.unit, contentHeight + topPadding + bottomPadding)
                padding: 11
                leftPadding: Theme.margin
                rightPadding: Theme.margin
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font: Theme.font
                color: Theme.text
                selectionColor: Theme.accent
                selectedTextColor: Theme.textOnAccent
                selectByMouse: true
                activeFocusOnTab: true
                Accessible.name: qsTr("Message")
                Keys.onReturnPressed: event => root.onReturn(event)
                Keys.onEnterPressed: event => root.onReturn(event)
                Keys.onTabPressed: nextItemInFocusChain().forceActiveFocus(Qt.TabFocusReason)
                onTextChanged: root.edited()
            }
        }
        Label {
            anchors.fill: parent
            leftPadding: Theme.margin
            visible: input.length === 0 && input.preeditText === ""
            text: root.placeholder
            muted: true
            Accessible.ignored: true
        }
    }
    Caption {
        visible: root.length > 0.75 * root.limit
        text: root.length + "/" + root.limit
        color: root.length > root.limit ? Theme.warning : Theme.mutedText
    }
    IconButton {
        Layout.alignment: Qt.AlignBottom
        implicitHeight: 5 * Theme.unit
        enabled: root.sendable
        fill: Theme.accent
        text: qsTr("Send")
        iconName: "send"
        onClicked: root.submit()
    }
}
