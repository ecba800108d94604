import QtQuick
import QtQuick.Layouts
import "../components"

// A row that leads to another window.
ListRow {
    id: root

    property string iconName
    property string detail
    property int count: 0

    width: parent.width
    leftPadding: Theme.unit
    focusPolicy: Qt.TabFocus
    Accessible.description: detail
    Keys.onReturnPressed: clicked()

    contentItem: RowLayout {
        spacing: 12

        Rectangle {
            implicitWidth: 5 * Theme.unit
            implicitHeight: implicitWidth
            radius: 1.5 * Theme.radius
            color: Qt.alpha(Theme.accent, 0.14)

            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 22
                color: Theme.accent
            }
        }
        ColumnLayout {
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: root.text
                font.weight: Font.Medium
                Accessible.ignored: true
            }
            Caption {
                Layout.fillWidth: true
                text: root.detail
                Accessible.ignored: true
            }
        }
        Badge {
            count: root.count
        }
        Icon {
            name: "chevron_right"
            color: Theme.mutedText
        }
    }
}
