import QtQuick
import iLumerio

DestinationList {
    id: root

    required property Weather weather

    function show(command) { Host.send(command, {sipid: weather.session.sipId}) }

    Destination {
        text: qsTr("My albums")
        detail: qsTr("Pictures to show to your contacts")
        iconName: "photo_library"
        onClicked: root.show("SHOWMYALBUMS")
    }
    Destination {
        text: qsTr("Archived videos")
        detail: qsTr("Videos that the service keeps")
        iconName: "video_library"
        onClicked: root.show("ARCHIVEDVIDEOS")
    }
    Destination {
        text: qsTr("Internet radio")
        detail: qsTr("Listen to a station")
        iconName: "radio"
        onClicked: root.show("SHOWINTERNETRADIO")
    }
    Destination {
        text: qsTr("Internet TV")
        detail: qsTr("Watch a channel")
        iconName: "live_tv"
        onClicked: root.show("SHOWIPTV")
    }
    Destination {
        text: qsTr("News feeds")
        detail: qsTr("Read the headlines")
        iconName: "rss_feed"
        onClicked: root.show("SHOWRSSREADER")
    }
    Destination {
        text: qsTr("Stocks")
        detail: qsTr("Follow the quotes")
        iconName: "trending_up"
        onClicked: root.show("SHOWSTOCKS")
    }
    Destination {
        text: qsTr("Weather")
        detail: root.weather.icao ? root.weather.place + ": " + (root.weather.temperature || qsTr("no report")) : qsTr("Choose a place")
        iconName: "wb_sunny"
        onClicked: root.weather.refresh(() => places.offer(
            root.weather.stations.map(station => ({text: station.name ?? station.icao, value: station.icao})), root.weather.icao))
    }
    ChoiceDialog {
        id: places
        title: qsTr("Weather")
        acceptText: qsTr("Choose")
        emptyText: qsTr("The service has no weather reports.")
        onPicked: value => root.weather.choose(value)
    }
}
