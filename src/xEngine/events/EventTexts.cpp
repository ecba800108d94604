/*
 * Turns events into XML texts with a common start: `StartMessage` opens "message" and writes the
 * type, then each `ToXml` adds its own fields and takes the result with `Xml`.
 */
#include "xEngine/events/ContactEvents.h"
#include "xEngine/events/SignInEvents.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

XmlWriter StartMessage(const EngineEvent& event) {
    XmlWriter writer;
    writer.Open("message").Element("type", event.Type());
    return writer;
}

std::string_view TextOf(bool flag) {
    return flag ? "true" : "false";
}

}  // namespace

std::string PreloginResponseMessage::ToXml() const {
    // Enum values go out as numbers, so `NatInformation` is written as 1, and renumbering the enum
    // would change the text. `Data` is not part of it.
    return StartMessage(*this).Element("command", static_cast<int>(Command)).Xml();
}

std::string AuthRequestMessage::ToXml() const {
    return StartMessage(*this).Element("from", From).Element("aid", Aid).Element("auth", TextOf(Auth)).Xml();
}

std::string BuddyOpMessage::ToXml() const {
    return StartMessage(*this).Element("buddy", Buddy).Element("op", static_cast<int>(Op)).Xml();
}

std::string BuddyListMessage::ToXml() const {
    XmlWriter writer = StartMessage(*this);
    writer.Element("group", Group).Open("buddies");
    for (const ListedBuddy& buddy : Buddies) {
        writer.Open("buddy").Element("id", buddy.Id).Element("name", buddy.Name);
        // `Close` ends this "buddy", so that the next one becomes its sibling inside "buddies" and
        // not its child.
        writer.Element("presence", buddy.Presence).Close();
    }
    return writer.Xml();
}

std::string ExtensionStateMessage::ToXml() const {
    return StartMessage(*this).Element("extension", Extension).Element("onhook", TextOf(OnHook)).Xml();
}

}  // namespace ilumerio
