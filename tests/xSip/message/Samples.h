#pragma once

#include <string>
#include <string_view>

#include "xSip/message/SipMessage.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sample {

/// Lets a test write its lines with LF alone.
inline std::string Crlf(std::string_view text) {
    // Split keeps the empty piece after a closing LF, so "a\n" becomes "a\r\n". Text that already
    // has CRLF would get its CR twice.
    return Join(Split(text, '\n'), "\r\n");
}

inline SipStackConfig Account(std::string user = "ann", std::string serverKind = "") {
    SipStackConfig config;
    config.domain = "x.org";
    config.displayName = "Ann";
    config.userName = config.credentials.authName = std::move(user);
    config.credentials.password = "secret";
    config.serverKind = std::move(serverKind);
    config.localAddress = "10.0.0.5";
    config.localPort = 5062;
    config.audioCodecs = "PCMU PCMA";
    config.videoCodecs = "H263 H264";
    config.options.epid = "e1";
    config.ocsContact = "<sip:gruu>";
    return config;
}

inline SipCall AudioCall() {
    SipCall call{.remoteParty = "bob"};
    call.audio = {.MediaValid = true, .CodecId = CodecId::Pcma, .LocalAddress = "10.0.0.5", .LocalPort = 4000};
    return call;
}

inline SipDialog Dialog() {
    return {.callId = "call",
            .localTag = "mine",
            .remoteTag = "his",
            .localName = "<sip:ann@x.org>",
            .remoteName = "Bob <sip:bob@y.org>",
            .remoteTarget = "<sip:bob@10.0.0.9;ob>",
            .routeSet = "<sip:p1;lr>, <sip:p2;lr>"};
}

inline SipMessage Parsed(std::string text, SipStackConfig config = Account()) {
    // Callers read headers at once, so Parse has to run before the message is handed out.
    SipMessage message(std::move(config), std::move(text), "192.0.2.1", 5070);
    message.Parse();
    return message;
}

/// As a proxy passes it on.
inline std::string Invite() {
    // Content-Length counts the body after the conversion: "v=0" plus CR and LF is 5 bytes.
    return Crlf(R"(INVITE sip:ann@10.0.0.5 SIP/2.0
Record-Route: <sip:p1;lr>
Via: SIP/2.0/UDP p1;branch=b1
Via: SIP/2.0/UDP 10.0.0.9;rport=7;received=192.0.2.9;branch=b2
From: Bob <sip:bob@y.org>;tag=his;epid=e2
To: <sip:ann@x.org>
Call-ID: call
CSeq: 7 INVITE
Contact: <sip:bob@10.0.0.9>
P-Encryption: key=k1
Content-Type: application/sdp
Content-Length: 5

v=0
)");
}

}  // namespace ilumerio::sample
