#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"

namespace ilumerio {

void SipMessage::BuildRegister(const SipChallenge& challenge, std::string_view callId, std::string_view fromTag) {
    m_Method = SipMethod::Register;
    std::string authorization = BuildAuthorization(challenge);
    if (challenge.text.empty() && IsIms(Config())) {
        // An IMS registrar wants to know who is to be challenged.
        const std::string& domain = Config().domain;
        authorization = FormatString(
            "Authorization: Digest username=\"%s@%s\",realm=\"%s\",nonce=\"\",uri=\"%s\",response=\"\"\r\n",
            Config().credentials.imsIdentity, domain, domain, RegisterUri(Config()));
    }
    BeginRequest(m_Method, callId, fromTag);
    WriteRegister(authorization, Config().expiry, IsIms(Config()) ? ";+g.oma.sip-im" : "");
}

void SipMessage::BuildUnregister(const SipChallenge& challenge, std::string_view callId, std::string_view fromTag) {
    m_Method = SipMethod::Register;
    std::string authorization = IsOcs(Config()) ? "" : BuildAuthorization(challenge);
    BeginRequest(m_Method, callId, fromTag);
    if (IsOcs(Config())) {
        authorization = "Authorization: " + NtlmSignedAuthorization(*this, OwnAddress(Config()), 0) + "\r\n";
    }
    WriteRegister(authorization, 0, "");
}

void SipMessage::WriteRegister(std::string_view authorization, int32_t expiry, std::string_view contactParameter) {
    const std::string transport = TransportParameter(Config());
    MessageWriter writer(*this);
    writer.RequestLine(RegisterUri(Config()))
        .To(Config().displayName, OwnAddress(Config()))
        .From(EpidParameter(Config()))
        .Via()
        .CallIdAndCSeq();
    if (IsOcs(Config())) {
        writer
            .Line(
                "Contact: <sip:%s:%d%s>;methods=\"INVITE, MESSAGE, INFO, OPTIONS, BYE, CANCEL, NOTIFY, ACK, REFER, "
                "BENOTIFY\";proxy=replace;+sip.instance=\"<urn:uuid:%s>\"",
                Config().localAddress, Config().localPort, transport, MakeInstanceUuid(Config().options.epid))
            .Line("Expires: %d", expiry)
            .Lines(kMaxForwardsLine)
            .Lines(kUserAgentLine)
            .Lines(authorization)
            .Lines(
                "Event: registration\r\n"
                "Supported: gruu-10, adhoclist, msrtc-event-categories, com.microsoft.msrtc.presence\r\n"
                "Allow-Events: presence\r\n"
                "ms-keep-alive: UAC;hop-hop=yes\r\n");
    } else {
        writer.Contact("", FormatString(";expires=%d%s", expiry, contactParameter))
            .Line("Expires: %d", expiry)
            .Capabilities()
            .Lines(authorization);
    }
    SetText(writer.Finish());
}

}  // namespace ilumerio
