/*
 * Turns dialogs and calls into an XML text and back, each one an element whose fields are joined
 * by "|". `DialogFields` and `CallFields` walk the fields of an entry in a fixed order; `Text`
 * runs them with a `FieldWriter` and `Parse` with a `FieldReader`, so both directions share one
 * layout. A field has no name in the text: its place alone tells what it is. Moving, inserting or
 * dropping one therefore shifts the meaning of those behind it.
 */
#include "xSip/stack/documents/HandoffDocument.h"

#include "xSip/message/sdp/Codec.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio::sip_stack {
namespace {

class FieldWriter {
public:
    /// Bytes that would not survive XML, the separator or a SIP body are written as "%XX".
    void Text(std::string_view text) {
        std::string& field = m_Fields.emplace_back();
        for (const char c : text) {
            // "%" itself is among the escaped characters, so the reader can tell an escape from
            // plain text: "50%&up" becomes "50%25%26up".
            const bool plain = c >= ' ' && c <= '~' && !Contains("%|<>&\"", {&c, 1});
            field += plain ? std::string(1, c) : "%" + HexEncode(AsBytes({&c, 1}));
        }
    }
    // The Base64 alphabet has no "|", so the field needs no further escape.
    void Base64(std::string_view text) { m_Fields.push_back(Base64Encode(text)); }
    void Flag(bool flag) { m_Fields.emplace_back(flag ? "T" : "F"); }
    // Enumerators such as `ShareMode` travel as their numbers, so renumbering them changes what a
    // receiver reads.
    void Number(auto number) { m_Fields.push_back(std::to_string(static_cast<int32_t>(number))); }

    /// A field that is written but never read.
    void Note(std::string_view text) { Text(text); }

    std::string Entry() const { return Join(m_Fields, "|"); }

private:
    std::vector<std::string> m_Fields;
};

// Hands out the fields of one entry in turn. Once they run out, each method leaves its argument as
// it was, which is how values set beforehand survive a shorter entry.
class FieldReader {
public:
    explicit FieldReader(std::string_view entry) : m_Fields(Split(entry, '|')) {}

    void Text(std::string& text) {
        const std::string* field = Next();
        if (!field) return;
        text.clear();
        for (std::string_view rest = *field; !rest.empty();) {
            // "%25" gives "%" and moves on by three; a "%" without two hex digits behind it is
            // kept as a plain character.
            const bool escaped = rest.size() > 2 && rest[0] == '%' && IsHexDigit(rest[1]) && IsHexDigit(rest[2]);
            text += escaped ? static_cast<char>(ParseHex(rest.substr(1, 2))) : rest[0];
            rest.remove_prefix(escaped ? 3 : 1);
        }
    }
    void Base64(std::string& text) {
        if (const auto* field = Next()) text = Base64Decode(*field);
    }
    void Flag(bool& flag) {
        if (const auto* field = Next()) flag = *field == "T";
    }
    template <typename Value>
    void Number(Value& number) {
        if (const auto* field = Next()) number = static_cast<Value>(ToInt(*field));
    }
    // Steps over the field, so that the next one is read from its own place.
    void Note(std::string_view) { Next(); }

private:
    const std::string* Next() { return m_Read < m_Fields.size() ? &m_Fields[m_Read++] : nullptr; }

    const std::vector<std::string> m_Fields;
    size_t m_Read = 0;
};

// The layout of each entry, once for writing and reading.

void DialogFields(auto& fields, auto& dialog) {
    for (auto* text : {&dialog.callId, &dialog.localTag, &dialog.remoteTag, &dialog.routeSet, &dialog.remoteTarget})
        fields.Base64(*text);
}

// Takes six fields. Reading skips the local address, so the receiver keeps the one it had, but
// takes over the local port.
void MediumFields(auto& fields, auto& medium) {
    fields.Note(medium.LocalAddress);
    fields.Number(medium.LocalPort);
    fields.Text(medium.Address);
    fields.Number(medium.Port);
    fields.Number(medium.CodecId);
    fields.Flag(medium.MediaValid);
}

// Lays out 34 fields: the transaction, 6 for audio, 6 + 3 for video, 6 + 5 for collaboration and 7
// for the call itself. A new one belongs at the end, where an entry of 34 leaves it at its initial
// value.
void CallFields(auto& fields, auto& call) {
    fields.Note(call.transactionId);
    MediumFields(fields, call.audio);

    MediumFields(fields, call.video);
    fields.Number(call.video.Resolution);
    fields.Number(call.video.FrameRate);
    fields.Text(call.video.VideoCodec);

    MediumFields(fields, call.collab);
    fields.Number(call.collab.Mode);
    fields.Text(call.collab.FileName);
    fields.Number(call.collab.FileSize);
    fields.Note(Codec::CollaborationKind(call.collab.CodecId));
    fields.Note("F");  // Whether a session has voice follows from its audio medium.

    fields.Number(call.state);
    fields.Base64(call.remoteParty);
    fields.Flag(call.outgoing);
    fields.Base64(call.callId);
    fields.Text(call.conferenceAttributes);
    fields.Flag(call.audioConference);
    fields.Text(call.mediaKey);
}

std::optional<std::vector<std::string>> Entries(std::string_view text, const std::string& list, std::string_view name) {
    const std::string start = "<" + list + ">";
    const std::string end = "</" + list + ">";
    // White space is preserved because `FieldWriter::Text` leaves spaces unescaped, and a field
    // may begin or end with one.
    const auto document =
        XmlDocument::Parse(start + TextBetween(text, start, end) + end, XmlDocument::WhiteSpace::Preserve);
    if (!document) return std::nullopt;
    std::vector<std::string> entries;
    for (const XmlElement& entry : document->Root().Children(name)) {
        if (!entry.Text().empty()) entries.push_back(entry.Text());
    }
    return entries;
}

}  // namespace

std::optional<HandoffDocument> HandoffDocument::Parse(std::string_view text, const SipCall& blank) {
    const auto dialogEntries = Entries(text, "Ds", "D");
    const auto callEntries = Entries(text, "Cs", "C");
    // One malformed list discards both, so the caller gets no half of a handoff.
    if (!dialogEntries || !callEntries) return std::nullopt;

    HandoffDocument document;
    for (const std::string& entry : *dialogEntries) {
        FieldReader fields(entry);
        DialogFields(fields, document.dialogs.emplace_back());
    }
    for (const std::string& entry : *callEntries) {
        FieldReader fields(entry);
        CallFields(fields, document.calls.emplace_back(blank));
    }
    return document;
}

std::string HandoffDocument::Text() const {
    XmlWriter xml;
    xml.Open("S").Open("Ds");
    for (const SipDialog& dialog : dialogs) {
        FieldWriter fields;
        DialogFields(fields, dialog);
        xml.Element("D", fields.Entry());
    }
    xml.Close().Open("Cs");
    for (const SipCall& call : calls) {
        FieldWriter fields;
        CallFields(fields, call);
        xml.Element("C", fields.Entry());
    }
    return xml.Xml();
}

std::string HandoffDocument::TextForLog() const {
    // The keys are cleared in a copy, so the document itself can still be sent. Each key's field
    // stays in its entry, only empty.
    HandoffDocument masked = *this;
    for (SipCall& call : masked.calls)
        call.mediaKey.clear();
    return masked.Text();
}

}  // namespace ilumerio::sip_stack
