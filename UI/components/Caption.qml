Label {
    muted: true
    font.pixelSize: Theme.smallSize
}
