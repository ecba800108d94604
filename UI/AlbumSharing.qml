import QtQuick
import QtQuick.Layouts
import "components"
import "shares"
import QtQuick.Templates as T

// The windows "ALBUM.": a contact's pictures, as they arrive.
ScreenRoot {
    models: [album]

    Offer {
        id: album

        property var pictures: []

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
        // The viewer is sent thumbnails only: each is shown at its own size, never blown up.
        GridView {
            id: grid

            readonly property size thumbnail: Qt.size(160, 128)

            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: Theme.margin
            Layout.rightMargin: Theme.margin
            clip: true
            model: album.pictures
            cellWidth: thumbnail.width + Theme.unit
            cellHeight: thumbnail.height + Theme.unit
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Pictures")
            T.ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: cell

                required property string modelData
                required property int index

                width: grid.cellWidth
                height: grid.cellHeight

                Image {
                    id: picture
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, grid.thumbnail.width)
                    height: Math.min(implicitHeight, grid.thumbnail.height)
                    source: cell.modelData
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    Accessible.role: Accessible.Graphic
                    Accessible.name: qsTr("Picture %1 of %2").arg(cell.index + 1).arg(album.details.numberoffiles ?? 0)
                }
                Icon {
                    anchors.centerIn: parent
                    visible: picture.status === Image.Error
                    name: "broken_image"
                    size: 40
                    color: Theme.mutedText
                }
            }
            Placeholder {
                parent: grid
                visible: grid.count === 0
                iconName: "photo_library"
                text: album.accepted ? qsTr("Waiting for the first picture…") : qsTr("Accept to see the pictures here.")
            }
        }
    }
}
