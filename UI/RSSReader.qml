pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import iLumerio
import "components"
import "library"

// The window "RSS".
ScreenRoot {
    id: root

    property string notice

    models: [feeds]

    Catalogue { id: feeds; name: "feeds" }
    Banner {
        id: banner
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.margin
        text: root.notice
        dismissible: true
        onDismissed: root.notice = ""
    }
    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.margin
        anchors.topMargin: banner.visible ? banner.height + 2 * Theme.margin : Theme.margin
        spacing: Theme.margin

        ChannelList {
            id: list
            Layout.maximumWidth: count > 0 ? 28 * Theme.unit : Infinity
            Layout.minimumWidth: 28 * Theme.unit
            history: feeds
            chosen: 0
            emptyIcon: "rss_feed"
            emptyText: qsTr("The service lists no feeds.")
            Accessible.name: qsTr("Feeds")
        }
        ListPane {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count > 0
            spacing: 3 * Theme.unit
            model: feeds.entries[list.chosen]?.items ?? []
            emptyText: qsTr("This feed has no articles.")
            Accessible.name: qsTr("Articles")

            delegate: Column {
                id: article

                required property var modelData

                width: ListView.view.width - Theme.margin
                spacing: Theme.unit / 2

                Title {
                    width: article.width
                    text: article.modelData.title ?? ""
                    wrapMode: Text.Wrap
                }
                Label {
                    width: article.width
                    text: article.modelData.text ?? ""
                    muted: true
                    wrapMode: Text.Wrap
                }
                Button {
                    visible: /^https?:/.test(article.modelData.url ?? "")
                    text: qsTr("Read in the browser")
                    onClicked: Browser.open(root, article.modelData.url, () => root.notice =
                        qsTr("No browser could be started. Install one to read %1").arg(article.modelData.url))
                }
            }
        }
    }
}
