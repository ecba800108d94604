/*
 * Writes the feature states as XML in two layers: FeaturesXml builds the content and ToXml wraps
 * it in the command envelope. Both read only the event's own fields, so the text shows the states
 * at the moment of the call.
 */
#include "xEngine/calls/FeatureEvent.h"

#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

std::string_view WordOf(FeatureState state) {
    // A state other than On and Off comes out as "putonhold", so a new enumerator needs its own
    // word here.
    return state == FeatureState::On ? "on" : state == FeatureState::Off ? "off" : "putonhold";
}

/// Leaves the feature's element open.
XmlWriter& FeatureXml(XmlWriter& xml, std::string_view name, FeaturePair states) {
    return xml.Open(name)
        .Element("presence", "check")
        .Element("basic", WordOf(states.Basic))
        .Element("conference", WordOf(states.Conference));
}

}  // namespace

std::string FeatureEvent::ToXml() const {
    // The inner text is markup already, so it goes in through Raw instead of as an element's text.
    return XmlWriter().Open("xelvar2Flex").Element("command", "ALLOWFEATURE").Open("data").Raw(FeaturesXml()).Xml();
}

std::string FeatureEvent::FeaturesXml() const {
    XmlWriter xml;
    // The call element stays open for its extra entries. Of these only voicemail follows a field;
    // recording, link and adhoc are fixed words.
    FeatureXml(xml, "call", {CallBasic, CallConference})
        .Element("recording", "on")
        .Element("link", "off")
        .Element("adhoc", "off")
        .Element("voicemail", WordOf(Voicemail))
        .Close();

    // A feature pair reaches the text only through a row here, and the rows set the order of the
    // elements.
    const std::pair<std::string_view, FeaturePair> features[] = {
        {"video", Video},
        {"filetransfer", FileTransfer},
        {"appsharing", AppSharing},
        {"desktopsharing", DesktopSharing},
        {"audiostreaming", AudioStreaming},
        {"videostreaming", VideoStreaming},
        {"albumsharing", AlbumSharing},
        {"filesharing", FileSharing},
        {"voicemessage", VoiceMessage},
        {"videomessage", VideoMessage},
    };
    for (const auto& [name, states] : features) {
        FeatureXml(xml, name, states).Close();
    }

    return xml.Open("resource")
        .Element("mic", MicLocked ? "locked" : "unlocked")
        .Element("cam", CamLocked ? "locked" : "unlocked")
        .Xml();
}

}  // namespace ilumerio
