pragma Singleton
import QtQuick

// The look of every screen. Lengths are multiples of `unit`.
QtObject {
    readonly property color background: "#121418"
    readonly property color surface: "#1c1f26"
    readonly property color raised: "#262a32"
    readonly property color outline: "#323742"
    readonly property color text: "#e8eaef"
    readonly property color mutedText: "#9aa1af"
    readonly property color accent: "#5b8cff"
    readonly property color textOnAccent: "#0d1226"
    readonly property color warning: "#f2b84b"
    readonly property color error: "#ff7a7a"

    // A presence's dot, wherever one is drawn: Away is amber and Busy a rose that no button wears.
    readonly property color busy: "#e5508f"
    function presenceColor(presence) {
        return {Online: accent, Away: warning, Busy: busy, Offline: mutedText}[presence] ?? mutedText
    }

    // Kept for answering and ending.
    readonly property color green: "#23874f"
    readonly property color red: "#d2403f"

    readonly property int unit: 8
    readonly property int margin: 16
    readonly property int radius: 8
    readonly property int controlHeight: 36
    readonly property real disabledOpacity: 0.4

    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "Material Icons"
    readonly property int smallSize: 12
    readonly property int bodySize: 14
    readonly property int titleSize: 18
    readonly property font font: Qt.font({family: fontFamily, pixelSize: bodySize})
}
