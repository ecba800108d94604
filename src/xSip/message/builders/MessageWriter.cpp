/*
 * Collects the text of one SIP message in a single buffer, in the order of the calls. A composed
 * line has its inner line breaks dropped before its own is added, while Lines takes its argument
 * untouched, so that must hold complete lines. Values are read from the message at the moment of
 * each call: it has to be filled in first and must outlive the writer, which keeps references
 * only. Finish or Close comes last and takes the text away.
 */
#include "xSip/message/builders/MessageWriter.h"

#include <cstring>

#include "xSip/message/SharedLines.h"

namespace ilumerio {

MessageWriter::MessageWriter(const SipMessage& message) : m_Message(message), m_Config(message.Config()) {
    constexpr size_t kUsualSize = 768;
    // Spares the usual message from growing the buffer step by step; a longer one still grows it.
    m_Text.reserve(kUsualSize);
}

MessageWriter& MessageWriter::EndLine(size_t start) {
    // Only the part from start on is cleaned, or the breaks that end the earlier lines would go
    // too.
    DropLineBreaks(m_Text, start);
    return Lines("\r\n");
}

MessageWriter& MessageWriter::PutLine(std::span<const std::string_view> pieces) {
    // Sized once and copied into, where an append of each piece tested the room and the length again: a request has
    // some thirty pieces, and a list's announcements are a thousand requests.
    const size_t start = m_Text.size();
    size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    m_Text.resize(start + size);
    // Taken after the resize, which may move the buffer.
    char* next = m_Text.data() + start;
    for (const std::string_view piece : pieces) {
        // An empty view may hold a null pointer, which memcpy must not get even for a size of
        // zero.
        if (!piece.empty()) std::memcpy(next, piece.data(), piece.size());
        next += piece.size();
    }
    return EndLine(start);
}

MessageWriter& MessageWriter::Lines(std::string_view lines) {
    m_Text += lines;
    return *this;
}

MessageWriter& MessageWriter::RequestLine(std::string_view uri) {
    return Header(MethodName(m_Message.Method()), " ", uri, " SIP/2.0");
}

MessageWriter& MessageWriter::StatusLine(std::string_view reason) {
    return Header("SIP/2.0 ", Decimal(m_Message.StatusCode()), " ", reason);
}

MessageWriter& MessageWriter::To(std::string_view displayName, std::string_view address) {
    const std::string_view tag = m_Message.ToTag();
    // Without a tag both last pieces are empty, so the line ends at ">". An empty display name
    // leaves two spaces after the colon.
    return Header("To: ", displayName, " <sip:", address, ">", tag.empty() ? "" : ";tag=", tag);
}

MessageWriter& MessageWriter::From(std::string_view parameters) {
    // Our address in its pieces, as `OwnAddress` joins them, without a text of its own for each message.
    return Header("From: ", m_Config.displayName, " <sip:", m_Config.userName, "@", m_Config.domain,
                  ">;tag=", m_Message.FromTag(), parameters);
}

MessageWriter& MessageWriter::Via(bool rport, std::string_view branch) {
    // The temporary made by Decimal lives until the whole call ends, so the views that Header
    // takes of it stay valid.
    return Header("Via: SIP/2.0/", TransportName(m_Config), " ", m_Config.localAddress, ":",
                  Decimal(m_Config.localPort), ";branch=", branch.empty() ? m_Message.Branch() : branch,
                  rport ? ";rport" : "");
}

MessageWriter& MessageWriter::CallIdAndCSeq() {
    return Header("Call-ID: ", m_Message.CallId())
        .Header("CSeq: ", Decimal(m_Message.CSeq()), " ", MethodName(m_Message.Method()));
}

MessageWriter& MessageWriter::Contact(std::string_view uriParameters, std::string_view parameters) {
    return Header("Contact: <sip:", m_Config.userName, "@", m_Config.localAddress, ":", Decimal(m_Config.localPort),
                  uriParameters, ">", parameters);
}

MessageWriter& MessageWriter::Addressing(std::string_view toDisplayName, std::string_view toAddress) {
    return To(toDisplayName, toAddress).From().Via().CallIdAndCSeq();
}

MessageWriter& MessageWriter::Capabilities() {
    return Lines(kMaxForwardsLine).Lines(kAllowLine).Lines(kUserAgentLine);
}

std::string MessageWriter::Finish(std::string_view body) {
    // The length counts bytes, not characters, and is that of the body which Close then adds.
    return Header("Content-Length: ", Decimal(static_cast<int64_t>(body.size()))).Close(body);
}

std::string MessageWriter::Finish(std::string_view contentType, std::string_view body) {
    return Header("Content-Type: ", contentType).Finish(body);
}

std::string MessageWriter::Close(std::string_view body) {
    // The empty line separates headers from body, and is needed even when there is no body.
    Lines("\r\n").Lines(body);
    // A member is not moved on return by itself, so this saves a copy. The writer must not be used
    // afterwards.
    return std::move(m_Text);
}

std::string TagParameter(std::string_view tag) {
    return tag.empty() ? "" : FormatString(";tag=%s", tag);
}

std::string EpidParameter(const SipStackConfig& config) {
    return IsOcs(config) ? ";epid=" + config.options.epid : "";
}

}  // namespace ilumerio
