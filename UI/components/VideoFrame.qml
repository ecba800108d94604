import QtQuick

// The black place that a player draws its picture over, and what it says until then.
Rectangle {
    property alias text: placeholder.text
    property alias iconName: placeholder.iconName

    color: "black"

    Placeholder {
        id: placeholder
        iconName: "movie"
    }
}
