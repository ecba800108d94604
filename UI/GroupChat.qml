import QtQuick
import QtQuick.Layouts
import "chat"
import "components"

// The windows "CIM.".
ScreenRoot {
    id: root

    readonly property var statusTexts: ({Waiting: qsTr("Invited"), Joined: qsTr("Here"), Left: qsTr("Left"),
                                         Rejected: qsTr("Declined")})

    readyCommand: "SENDGROUPCHATPARAMSNOW"
    models: [group, contacts]

    ContactBook { id: contacts }
    Group { id: group; book: contacts }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            PersonRow {
                name: qsTr("Group chat")
                detail: group.hosting ? qsTr("You are the host") : qsTr("Hosted by %1").arg(contacts.nameOf(group.hostId))
            }
            Button {
                text: group.hosting ? qsTr("End for everyone") : group.joined ? qsTr("Leave") : qsTr("Decline")
                onClicked: group.leave()
            }
            Button {
                visible: !group.joined
                fill: Theme.accent
                text: qsTr("Join")
                onClicked: group.join()
            }
        }
        RowLayout {
            spacing: 0

            ColumnLayout {
                spacing: 0

                TranscriptView {
                    id: view
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: group.transcript
                    emptyIcon: "forum"
                    emptyText: group.joined ? qsTr("Everyone who has joined reads what you write.")
                                            : qsTr("%1 invites you to a group chat.").arg(contacts.nameOf(group.hostId))
                }
                Composer {
                    enabled: group.joined
                    onSubmitted: text => {
                        group.say(text)
                        view.showNewest()
                    }
                }
            }
            PeoplePane {
                people: group.members.map(member => ({name: contacts.nameOf(member.sipid), picture: contacts.pictureOf(member.sipid),
                                                      detail: root.statusTexts[member.status] ?? "", lit: member.status === "Joined"}))
            }
        }
    }
}
