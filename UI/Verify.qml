import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import iLumerio

// Never shown. That it loads proves that the modules which the other screens import are installed.
ColumnLayout {
    Control {}

    Component.onCompleted: Host.send("FLASHREADY")
}
