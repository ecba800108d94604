/*
 * Turns call records into lines of items separated by "|" and back. VisitItems walks the record
 * once for both directions, with ItemWriter or ItemReader as the visitor, so the two cannot
 * disagree about the order. Items carry no names: only their position tells what they are.
 * MaskMediaKeys relies on the same positions to hide the key in a finished text.
 */
#include "xEngine/calls/HandoffText.h"

#include <type_traits>

#include "xEngine/calls/CallRecords.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

/// Lists the 51 items of a call once, for writing and for reading.
template <typename Items, typename Record>
void VisitItems(Items& items, Record& call) {
    // The order of these calls is the format. An item put in the middle shifts those after it, so
    // another client would misread them, and kMediaKeyItem must move along if the item stands
    // before the key. Items added at the end are simply missing from older texts, and the reader
    // then keeps the record's values.
    for (auto* media : {&call.A, &call.V}) {
        items(media->LocalAddress, media->LocalPort, media->RemoteAddress, media->RemotePort);
        // Number writes this flag as 1 or 0, whereas the flags passed through operator() become T
        // or F. The reader has to make the same distinction.
        items.Number(media->SendOnly);
        items(media->CodecName, media->PayloadType, media->PeerPayloadType);
        // Holds a place only. The writer puts a number here, but the reader steps over it, so a
        // channel of the other machine does not enter the record.
        items.Unread(media == &call.A ? kNoChannel : media->Channel);
    }
    items(call.V.Resolution, call.V.FrameRate);
    items(call.Collab.IsCollab, call.Collab.Type, call.Collab.Mode, call.Collab.Reserved);
    items.Unread(0);  // The window, which means nothing on another machine.
    auto& p2p = call.P2P;
    items(p2p.Relay, p2p.AAddress, p2p.APort, p2p.VAddress, p2p.VPort, p2p.ViaRelayServer, p2p.NatType, p2p.Reserved);
    items(p2p.MediaKey);
    items.Base64(call.CallId);
    items(call.State, call.Muted, call.Incoming, call.HasVideo);
    items.Base64(call.RemoteSipId);
    items(call.Collab.VideoConference, call.LinkedCallId, call.EarlyMedia, call.MusicOnHold);
    items(p2p.VideoPaused, p2p.VideoCanPause);
    items.Base64(call.StartTime);
    items(call.ConnectedAtMs, call.LogStarted, call.RecordingState, call.SessionHasVoice);
}

// Counted from 0. The two media take 9 items each, which makes 18; resolution and frame rate, four
// collaboration items and the window bring it to 25, and eight P2P items to 33.
constexpr size_t kMediaKeyItem = 33;
constexpr int64_t kNotConnected = -1;

class ItemWriter {
public:
    void operator()(const auto&... values) { (Put(values), ...); }
    void Number(auto value) { Put(std::to_string(static_cast<int64_t>(value))); }
    void Unread(int32_t value) { Number(value); }
    void Base64(const std::string& text) { Put(Base64Encode(text)); }

    std::string Text() const { return Join(m_Items, "|"); }

private:
    void Put(const std::string& text) { m_Items.push_back(text); }
    void Put(bool flag) { m_Items.emplace_back(flag ? "T" : "F"); }
    // A call without a connect time is written as -1. The reader ignores negative times, so the
    // optional stays as it was.
    void Put(const std::optional<uint64_t>& time) { Number(time ? static_cast<int64_t>(*time) : kNotConnected); }
    void Put(const auto& number) { Number(number); }

    std::vector<std::string> m_Items;
};

/// A value whose item is missing stays as it is.
class ItemReader {
public:
    explicit ItemReader(std::string_view text) : m_Items(Split(text, '|')) {}

    void operator()(auto&... values) { (Read(values), ...); }
    void Unread(int32_t) { ++m_Next; }

    void Number(bool& flag) {
        if (const std::string* item = Next()) flag = ToInt(*item) != 0;
    }
    void Base64(std::string& text) {
        if (const std::string* item = Next()) text = Base64Decode(*item);
    }

private:
    // Returns null past the end without moving on, so a short text leaves the remaining values
    // untouched.
    const std::string* Next() { return m_Next < m_Items.size() ? &m_Items[m_Next++] : nullptr; }

    template <typename T>
    void Read(T& value) {
        const std::string* item = Next();
        if (!item) return;
        if constexpr (std::is_same_v<T, std::string>) {
            value = *item;
        } else if constexpr (std::is_same_v<T, bool>) {
            value = *item == "T";
        } else if constexpr (std::is_same_v<T, std::optional<uint64_t>>) {
            if (const int64_t time = ToInt64(*item); time >= 0) value = static_cast<uint64_t>(time);
        } else {
            value = static_cast<T>(ToInt(*item));
        }
    }

    std::vector<std::string> m_Items;
    size_t m_Next = 0;
};

// Only an established call can be taken over. A collaboration session must also be a share, and
// anything else must be a plain call. Without a call id the record could not be matched to a call.
bool CanGoOn(const CallRecord& call) {
    const bool established = call.State == CallState::Connected || call.State == CallState::Held;
    const bool knownKind = call.Collab.IsCollab ? IsShare(call.Collab.Type) : call.Collab.Type == CollabType::Call;
    return established && knownKind && !call.CallId.empty();
}

}  // namespace

std::string WriteHandoffText(const std::vector<CallRecord>& calls) {
    XmlWriter xml;
    xml.Open("E").Open("Cs");
    for (const CallRecord& call : calls) {
        ItemWriter items;
        VisitItems(items, call);
        xml.Element("C", items.Text());
    }
    return xml.Xml();
}

std::optional<CallRecord> ReadHandoffText(std::string_view text) {
    const std::optional<XmlDocument> document = XmlDocument::Parse(text, XmlDocument::WhiteSpace::Preserve);
    if (!document) return std::nullopt;
    const std::vector<XmlElement> elements = document->Root().Children("C");
    if (elements.empty()) return std::nullopt;

    // Starts from a fresh record, which supplies the values of items that are missing or skipped.
    CallRecord call = NewCallRecord();
    ItemReader items(elements.back().Text());
    VisitItems(items, call);
    if (!CanGoOn(call)) return std::nullopt;
    return call;
}

std::string MaskMediaKeys(std::string_view text) {
    std::string masked;
    size_t item = 0;
    for (const char c : text) {
        // A tag starts the count again, so each call's key is found. This happens before the
        // masking test, so the "<" after a short item list is kept. The key's length still shows,
        // as each character becomes one asterisk.
        if (c == '<') item = 0;
        if (c == '|') ++item;
        masked += item == kMediaKeyItem && c != '|' ? '*' : c;
    }
    return masked;
}

}  // namespace ilumerio
