import QtQuick
import QtQuick.Layouts
import "chat"
import "components"

// The windows "IM.": a chat with one contact.
ScreenRoot {
    models: [conversation, contacts]

    ContactBook { id: contacts }
    Conversation {
        id: conversation
        book: contacts
        onFocusWanted: composer.takeFocus()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            PersonRow {
                name: conversation.name
                picture: conversation.picture
                presence: conversation.stranger ? "" : conversation.presence
                lit: conversation.peerTyping
                detail: conversation.peerTyping ? qsTr("is typing…") : presence
            }
            ActivityButtons {
                chat: conversation
            }
        }
        Banner {
            Layout.fillWidth: true
            radius: 0
            text: conversation.notice
            dismissible: true
            onDismissed: conversation.notice = ""
        }
        Banner {
            Layout.fillWidth: true
            radius: 0
            notice: conversation.mayWrite
            text: conversation.isTelephone ? qsTr("Your answers are sent as text messages.")
                : conversation.stranger ? qsTr("%1 is not among your contacts. Add them in the main window to write back.").arg(conversation.name)
                : conversation.blocked ? qsTr("You have blocked %1. Unblock them in the main window to write.").arg(conversation.name)
                : !conversation.mayWrite ? qsTr("Chat is switched off for your account.")
                : !conversation.online ? qsTr("%1 is offline, and will get your messages at the next sign-in.").arg(conversation.name) : ""
        }
        TranscriptView {
            id: view
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: conversation.transcript
            emptyText: qsTr("Say hello to %1.").arg(conversation.name)
        }
        Composer {
            id: composer
            enabled: conversation.mayWrite
            onEdited: conversation.noteTyping(length > 0)
            onSubmitted: text => {
                conversation.say(text)
                view.showNewest()
            }

            IconButton {
                enabled: conversation.canStart("filetransfer")
                text: qsTr("Send a file")
                iconName: "attach_file"
                onClicked: conversation.start("STARTFILETRANSFER")
            }
            ToneButton {
                enabled: conversation.canStart("chat")
                onPicked: tone => conversation.sayTone(tone)
            }
        }
    }
}
