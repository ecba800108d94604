#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xUtil/crypto/Digests.h"

namespace ilumerio {

using namespace sip_header;

namespace {

/// A To line of a request that no dialog holds yet, as a final answer must give it back: with our tag (RFC 3261
/// 8.2.6.2). The tag comes from the request, so that every copy of one request gets the same answer.
std::string ToLineWithTag(const SipMessage& request, const HeaderLine& line) {
    if (Contains(line.value, ";tag=")) return std::string(line.text);
    return std::string(line.text) +
           ";tag=" + Md5Hex(request.CallId() + request.FromTag() + request.Branch()).substr(0, 16);
}

}  // namespace

std::string SipMessage::EchoedHeaders(int code, bool dropBodyHeaders) const {
    // An "OCS" answer is signed over the tags of the request, so it keeps them as they are. An answer echoed from
    // our own 100 Trying keeps what that said.
    const bool tagged = m_IsRequest && !IsOcs(Config()) && code >= sip_status::kOk;
    std::string rest;
    for (const HeaderLine& line : Headers()) {
        if (IsOcs(Config()) && line.Is(kAuthenticationInfo)) continue;
        if (dropBodyHeaders && (line.Is(kContentType) || (code == sip_status::kTrying && line.Is(kContact)))) continue;
        if (dropBodyHeaders && line.Is(kContentLength)) {
            rest.append("Content-Length: 0");
        } else if (tagged && line.Is(kTo)) {
            rest.append(ToLineWithTag(*this, line));
        } else {
            rest.append(line.text);
        }
        rest.append("\r\n");
    }
    return rest.append("\r\n");
}

std::string SipMessage::BuildResponse(int code) const {
    const size_t body = std::min(Headers().BodyOffset(), m_Text.size());
    return Echo(code, EchoedHeaders(code, false).append(m_Text, body));
}

std::string SipMessage::BuildEmptyResponse(int code) const {
    return Echo(code, EchoedHeaders(code, true));
}

std::string SipMessage::Echo(int code, std::string_view rest) const {
    std::string signature;
    if (IsOcs(Config())) {
        // Read afresh, since this message need not have been parsed.
        SipMessage response(m_Config, m_Text);
        response.Parse();
        response.m_StatusCode = code;
        signature = SignedResponseLine(response, GetDialogInfo());
    }
    return FormatString("SIP/2.0 %d %s\r\n%s%s", code, ReasonPhrase(code), signature, rest);
}

std::string SipMessage::BuildMinimalResponse(int code) const {
    MessageWriter writer(*this);
    writer.Line("SIP/2.0 %d %s", code,
                code == sip_status::kDoesNotExist ? "Subscription does not exist" : ReasonPhrase(code));
    for (const HeaderLine& line : Headers()) {
        if (line.Is(kVia) || line.Is(kFrom) || line.Is(kTo) || line.Is(kCallId) || line.Is(kCSeq)) {
            writer.Line("%s", line.text);
        }
    }
    return writer.Lines(kUserAgentLine).Finish();
}

}  // namespace ilumerio
