import QtQuick
import "../components"

// A line in each text style that the home screen uses and the sign-in page does not, never shown. The first line in
// a style loads and prepares its font (matching it, and reading its shaping tables): done while a sign-in waits for
// the network, it is no longer a step of building the home screen. Kept until signed out, so that the fonts stay
// loaded.
Item {
    visible: false

    Repeater {
        // Family, weight, pixel size, and a line to lay out: the icon font turns names into glyphs.
        model: [
            [Theme.fontFamily, Font.DemiBold, Theme.smallSize, "0"],  // Badges.
            [Theme.fontFamily, Font.DemiBold, 20, "AB"],  // The initials of the header's avatar.
            [Theme.fontFamily, Font.DemiBold, 24, "AB"],  // The initials of a contact card's avatar.
            [Theme.fontFamily, Font.Normal, 22, "0"],  // The dial pad's number.
            [Theme.fontFamily, Font.Normal, 24, "0"],  // The dial pad's keys.
            [Theme.iconFamily, Font.Normal, 18, "people"],
            [Theme.iconFamily, Font.Normal, 22, "people"],
            [Theme.iconFamily, Font.Normal, 24, "people"],
            [Theme.iconFamily, Font.Normal, 26, "people"],
            [Theme.iconFamily, Font.Normal, 30, "people"]
        ]

        Text {
            required property var modelData

            textFormat: Text.PlainText
            font.family: modelData[0]
            font.weight: modelData[1]
            font.pixelSize: modelData[2]
            text: modelData[3]
        }
    }
}
