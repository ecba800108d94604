import QtQuick
import QtQuick.Layouts
import "components"
import "shares"

// The windows "ALBUM.": a contact's pictures, as they arrive.
ScreenRoot {
    models: [album]

    Offer {
        id: album

        property var pictures: []
        property int shown: 0

        acceptCommand: "ACCEPTALBUMSHARE"
        refuseCommand: "REJECTALBUMSHARE"
        endCommand: "STOPALBUMSHARING"

        function handleLOADALBUMSHAREPARAMS(data) { details = data }
        function handleALBUMSHARESTATUS(data) { pictures = pictures.concat(data.file.src) }
        function handleALBUMSHARESTOPPED(data) { if (data.reason === "diskfull") over = true }
    }
    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.unit

        OfferBar {
            offer: album
            question: qsTr("Wants to show you the album %1").arg(album.details.name ?? "")
            status: qsTr("%1 of %2 pictures received").arg(album.pictures.length).arg(album.details.numberoffiles ?? 0)
        }
        Banner {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.unit
            Layout.rightMargin: Theme.unit
            text: album.over ? qsTr("No more pictures can be received, because the disk is full. Make room on the disk, then ask %1 to show the album again.").arg(album.name) : ""
        }
        Image {
            id: picture
            Layout.fillWidth: true
            Layout.fillHeight: true
            source: album.pictures[album.shown] ?? ""
            sourceSize.width: 2048
            fillMode: Image.PreserveAspectFit
            asynchronous: true

            Placeholder {
                visible: album.pictures.length === 0 || picture.status === Image.Error
                iconName: "photo_library"
                text: picture.status === Image.Error ? qsTr("This picture cannot be shown.")
                      : album.accepted ? qsTr("Waiting for the first picture…") : qsTr("Accept to see the pictures here.")
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: Theme.unit
            visible: album.pictures.length > 0

            IconButton {
                enabled: album.shown > 0
                text: qsTr("Previous")
                iconName: "chevron_left"
                onClicked: --album.shown
            }
            Label {
                text: qsTr("Picture %1 of %2").arg(album.shown + 1).arg(album.pictures.length)
            }
            IconButton {
                enabled: album.shown < album.pictures.length - 1
                text: qsTr("Next")
                iconName: "chevron_right"
                onClicked: ++album.shown
            }
        }
    }
}
