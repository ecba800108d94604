pragma Singleton
import QtQuick

// What the main screen learns of the service at sign-in, and other screens need.
QtObject {
    property string mediaUrl

    // A catalogue may name a file of the service, which the players fetch from its plain port.
    function playable(url) { return url.startsWith("files/") ? mediaUrl + url : url }
}
