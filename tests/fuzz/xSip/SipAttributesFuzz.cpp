// The same bytes as an NTLM CHALLENGE, as an authentication challenge and as a peer's video SDP.

#include <cstdlib>

#include "xSip/message/SipMessage.h"
#include "xSip/message/auth/NtlmSession.h"
#include "xSip/message/sdp/Codec.h"
#include "xUtil/text/Coding.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));

    SipConfigOptionStrings keys;
    NtlmCreateAuthenticate(Base64Encode(text), {.user = "ann", .password = text}, keys);
    SipMessage(SipStackConfig{}).BuildRegister({ChallengeKind::WwwAuthenticate, text}, "call");

    static const Codec codec(
        "PCMU", "H263 H264",
        {{VideoSize::Qcif, 30, "H263"}, {VideoSize::Cif, 15, "H263"}, {VideoSize::Cif, 15, "H264"}});
    const auto choice = codec.VideoCodecNegotiation(text);
    if (choice && choice->format.FrameRate < 1) std::abort();
    return 0;
}
