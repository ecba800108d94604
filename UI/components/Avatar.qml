import QtQuick

// A person's picture, or else their initial, with a dot for their presence when that is given. With `iconName` it
// stands for no one person, as a conference, and shows that icon in place of a letter.
Rectangle {
    id: root

    property string name
    property string iconName
    property url picture
    property string presence
    property int size: 5 * Theme.unit

    readonly property real hue: Array.from(name).reduce((sum, c) => (sum * 31 + c.charCodeAt(0)) % 360, 0) / 360

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Qt.hsla(hue, 0.32, 0.34, 1)

    Icon {
        anchors.centerIn: parent
        visible: root.iconName !== ""
        name: root.iconName
        size: root.size * 0.55
    }
    Label {
        anchors.centerIn: parent
        visible: root.iconName === ""
        text: String.fromCodePoint(root.name.codePointAt(0) ?? 63).toUpperCase()
        font.pixelSize: root.size * 0.42
        font.weight: Font.DemiBold
        Accessible.ignored: true
    }
    // Software rendering has no masks, so a canvas cuts the picture round.
    Loader {
        anchors.fill: parent
        active: root.picture.toString() !== ""
        sourceComponent: Canvas {
            readonly property url picture: root.picture

            onPictureChanged: if (available) show()
            onAvailableChanged: if (available) show()
            onImageLoaded: requestPaint()
            onPaint: {
                const context = getContext("2d")
                context.reset()
                context.clearRect(0, 0, width, height)
                if (!isImageLoaded(picture)) return
                context.ellipse(0, 0, width, height)
                context.clip()
                context.drawImage(picture, 0, 0, width, height)
            }

            function show() {
                loadImage(picture)
                requestPaint()
            }
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: -1
        visible: root.presence !== ""
        width: Math.max(12, root.size * 0.32)
        height: width
        radius: width / 2
        color: Theme.presenceColor(root.presence)
        border.color: Theme.background
        border.width: 2
    }
}
