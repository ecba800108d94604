// SipMessage: the answers of the requests that are refused before any transaction takes them.

#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xSip/message/SipMessage.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {

using namespace sip_header;

std::string SipMessage::BuildRefusal(const Refusal& refusal) const {
    std::string text = FormatString("SIP/2.0 %d %s\r\n", refusal.code, ReasonPhrase(refusal.code));
    for (const HeaderLine& line : Headers()) {
        if (line.Is(kVia) || line.Is(kFrom) || line.Is(kCallId) || line.Is(kCSeq)) {
            text.append(line.text).append("\r\n");
        } else if (line.Is(kTo)) {
            text.append(line.text);
            // Nothing is kept of the refusal, so its repetition must get the same tag.
            if (!ParameterOf(NameAddress::Of(line.value).parameters, "tag")) {
                text.append(";tag=").append(Md5Hex8(m_CallId + ' ' + m_FromTag + ' ' + m_Branch));
            }
            text.append("\r\n");
        }
    }
    return text + refusal.headerLines + "Content-Length: 0\r\n\r\n";
}

}  // namespace ilumerio
