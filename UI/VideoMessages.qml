import "library"

// The window "VIDEOMSGS".
MailboxScreen {
    kind: "video"
    emptyText: qsTr("No video messages. Those that your contacts leave will wait here.")
}
