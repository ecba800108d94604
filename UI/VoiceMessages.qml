import "library"

// The window "VOICEMSG".
MailboxScreen {
    kind: "voice"
    emptyText: qsTr("No voice messages. Those that your contacts leave will wait here.")
}
