import QtQuick
import QtQuick.Layouts
import "../components"

// Writing to several contacts, or with `sms` to telephone numbers.
ScreenRoot {
    id: root

    property bool sms: false

    models: [broadcast, contacts]

    ContactBook { id: contacts }
    Broadcast { id: broadcast; book: contacts }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TopBar {
            PersonRow {
                name: root.sms ? qsTr("Text message") : qsTr("Broadcast")
                detail: broadcast.recipients.length === 1 ? qsTr("One recipient") : qsTr("%1 recipients").arg(broadcast.recipients.length)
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
                    model: broadcast.transcript
                    emptyIcon: root.sms ? "textsms" : "record_voice_over"
                    emptyText: root.sms ? qsTr("Text messages reach telephones only if your service has a gateway for them.")
                                        : qsTr("Each gets your message in their own chat with you, and does not see the others.")
                }
                Composer {
                    limit: root.sms ? 160 : 1000
                    onSubmitted: text => {
                        if (root.sms) broadcast.sendSms(text); else broadcast.sendLine(text)
                        view.showNewest()
                    }
                }
            }
            PeoplePane {
                visible: root.width >= 3 * implicitWidth
                people: broadcast.recipients.map(one => ({name: one.name || one.sipid, picture: contacts.pictureOf(one.sipid),
                                                          detail: contacts.presenceOf(one.sipid), presence: contacts.presenceOf(one.sipid)}))
            }
        }
    }
}
