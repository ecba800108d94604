#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"

namespace ilumerio {

using namespace sip_header;

std::string SipMessage::BuildResponse(int code) const {
    if (!IsOcs(m_Config)) return Echo(code, TextAfter(m_Text, "\r\n"));

    std::string rest;
    for (const HeaderLine& line : Headers()) {
        if (!line.Is(kAuthenticationInfo)) rest.append(line.text).append("\r\n");
    }
    return Echo(code, rest.append("\r\n").append(m_Text, std::min(Headers().BodyOffset(), m_Text.size())));
}

std::string SipMessage::BuildEmptyResponse(int code) const {
    std::string rest;
    for (const HeaderLine& line : Headers()) {
        const bool dropped = line.Is(kContentType) || (code == sip_status::kTrying && line.Is(kContact)) ||
                             (IsOcs(m_Config) && line.Is(kAuthenticationInfo));
        if (!dropped) rest.append(line.Is(kContentLength) ? "Content-Length: 0" : line.text).append("\r\n");
    }
    return Echo(code, rest + "\r\n");
}

std::string SipMessage::Echo(int code, std::string_view rest) const {
    std::string signature;
    if (IsOcs(m_Config)) {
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
