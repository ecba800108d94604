/*
 * Builds MESSAGE, OPTIONS and INFO requests to a user in the account's own domain. Each method
 * first calls BeginRequest, then RequestTo writes the start line, the caller's extra lines and the
 * addressing, and the method adds the remaining headers and closes the text. That order matters,
 * since RequestTo takes the method and the identifiers from the message.
 */
#include "xSip/message/SharedLines.h"
#include "xSip/message/builders/MessageWriter.h"

namespace ilumerio {
namespace {

// The line brings its own break, because the text is added through Lines; an empty string adds
// nothing.
std::string SynchronizingLine(const InstantMessage& message) {
    return message.contentType == "application/synchronizing+xml" ? "P-Synchronizing: true\r\n" : "";
}

std::string WhiteboardLine(const InstantMessage& message, std::string_view type) {
    return message.whiteboard ? FormatString("P-Collaboration: yes; type=%s\r\n", type) : "";
}

}  // namespace

MessageWriter SipMessage::RequestTo(std::string_view user, std::string_view firstLines) const {
    // The request's URI, whose address the To line repeats.
    std::string uri;
    // The five are the four characters of "sip:" and the "@".
    uri.reserve(user.size() + Config().domain.size() + 5);
    uri.append("sip:").append(user).append("@").append(Config().domain);
    const std::string_view address = std::string_view(uri).substr(4);
    MessageWriter writer(*this);
    writer.RequestLine(uri).Lines(firstLines).Addressing("", address);
    return writer;
}

void SipMessage::BuildMessage(const InstantMessage& message) {
    BeginRequest(SipMethod::Message);
    const std::string whiteboard = WhiteboardLine(message, message.whiteboardRecord ? "whiteboard-cdr" : "whiteboard;");
    const char* privacy = IsIms(Config()) ? "Privacy: none\r\nAccept-Contact: *;+g.oma.sip-im\r\n" : "";
    WriteMessage(message, whiteboard + SynchronizingLine(message) + privacy, "");
}

// Sends the message with an answer to the challenge, under the Call-ID that the caller hands over.
void SipMessage::BuildMessageWithAuth(const InstantMessage& message, const SipChallenge& challenge,
                                      std::string_view callId) {
    BeginRequest(SipMethod::Message, callId);
    WriteMessage(message, WhiteboardLine(message, "whiteboard") + SynchronizingLine(message),
                 BuildAuthorization(challenge));
}

void SipMessage::WriteMessage(const InstantMessage& message, std::string_view firstLines,
                              std::string_view authorization) {
    // The whiteboard flag takes precedence over the content type named in the message.
    SetText(RequestTo(message.target, firstLines)
                .Contact()
                .Capabilities()
                .Lines(authorization)
                .Finish(message.whiteboard ? "text/whiteboard+xml" : message.contentType, message.body));
}

void SipMessage::BuildOptions(std::string_view target, std::string_view contentType) {
    BeginRequest(SipMethod::Options);
    MessageWriter writer = RequestTo(target);
    writer.Lines(kMaxForwardsLine).Lines(kUserAgentLine);
    // With a content type the request announces it over an empty body, so Content-Length is 0
    // either way.
    SetText(contentType.empty() ? writer.Finish() : writer.Finish(contentType, ""));
}

void SipMessage::BuildKeepAliveOptions(std::string_view target) {
    BeginRequest(SipMethod::Options);
    // The second, empty argument matters: with one argument "keepalive" would be sent as the body
    // and not as the Content-Type.
    SetText(RequestTo(target).Line("Max-Forwards: 10").Lines(kUserAgentLine).Finish("keepalive", ""));
}

// The headerLines must each end in a line break, or the next header would run into the last of
// them.
void SipMessage::BuildInfo(std::string_view target, std::string_view headerLines) {
    BeginRequest(SipMethod::Info);
    SetText(RequestTo(target, headerLines).Lines(kMaxForwardsLine).Lines(kUserAgentLine).Finish());
}

void SipMessage::BuildP2PInfo(std::string_view target, std::string_view headerLines, std::string_view body,
                              int maxForwards) {
    BeginRequest(SipMethod::Info);
    // Header joins pieces of text and reads no format, so the number goes through Decimal.
    SetText(RequestTo(target, headerLines)
                .Header("Max-Forwards: ", Decimal(maxForwards))
                .Lines(kUserAgentLine)
                .Finish("application/p2p+xml", body));
}

}  // namespace ilumerio
