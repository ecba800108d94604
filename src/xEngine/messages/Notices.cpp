/*
 * Writes and reads the message bodies outside group chat. SynchronizationNotice and
 * ReceivedNotice::Parse are the two ends of one format, so their element names must agree. Chat
 * lines pass through RepairMarkup before FunToneOf looks for a sound in them.
 */
#include "xEngine/messages/Notices.h"

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

// The name as it stands in the chat line, then the sound file. Names are compared exactly,
// including case and punctuation.
constexpr std::pair<std::string_view, std::string_view> kFunTones[] = {
    {"Clear Throat", "clearthroat"},
    {"Creaking Door", "creak"},
    {"Cuckoo Clock", "cuckooclock"},
    {"Drum Roll", "drumroll"},
    {"Explosion", "explosion"},
    {"Fast Talking", "fasttalk"},
    {"Gong Sound", "gong"},
    {"Laughing Man", "laughingman"},
    {"Lion Growling", "liongrowling"},
    {"Monkey Sound", "monkey"},
    {"Music", "music"},
    {"Have a nice day", "niceday"},
    {"Ohhhhhhh!", "ohhhhh"},
    {"Pouring Soda", "pouringsoda"},
    {"Screaming", "scream"},
    {"Shut Up", "shutup"},
    {"Sirens", "sirens"},
    {"Thunder", "thunder"},
    {"Wolf Howling", "wolfhowling"},
    {"Yeeeeaaaaahhhh", "yeah"},
};

}  // namespace

std::string SynchronizationNotice(std::string_view type, std::string_view status, std::string_view data) {
    XmlWriter writer;
    writer.Raw("<?xml version='1.0' encoding='UTF-8'?>").Open("synchronize");
    return writer.Element("type", type).Element("status", status).Element("data", data).Xml();
}

std::optional<ReceivedNotice> ReceivedNotice::Parse(std::string_view body) {
    const auto document = XmlDocument::Parse(KeepValidUtf8(TextAfter(body, "?>")));
    if (!document) return std::nullopt;
    // Takes the last of repeated elements and gives an empty text for a missing one, so callers
    // must expect empty fields.
    const auto last = [root = document->Root()](std::string_view name) {
        const std::vector<XmlElement> elements = root.Children(name);
        return elements.empty() ? "" : elements.back().Text();
    };
    return ReceivedNotice{last("type"), last("status"), last("data"), last("feature"), last("callid")};
}

std::string RepairMarkup(std::string_view body, std::string_view tag) {
    constexpr size_t kMostLost = 3;
    std::string text = KeepValidUtf8(body);
    for (size_t lost = 1; lost <= kMostLost; ++lost) {
        // For "<font", a body that starts with "font" gets "<" back, "ont" gets "<f" and "nt" gets
        // "<fo"; an intact "<font" matches none of these and stays. The tag must be longer than
        // kMostLost, or its empty remainder would match every body.
        if (StartsWith(text, tag.substr(lost))) return std::string(tag.substr(0, lost)) + text;
    }
    return text;
}

std::string_view FunToneOf(std::string_view line) {
    const std::string named = TextBetween(line, "*** dumdeedum *** - ", "</font>");
    for (const auto& [name, file] : kFunTones) {
        // The result points into the static table, not into `line`, so it may outlive the line.
        if (Trimmed(named, " ") == name) return file;
    }
    return {};
}

}  // namespace ilumerio
