// A datagram through the parser, the accessors, the checks, and every builder that reads a received message.

#include "xSip/message/HeaderLines.h"
#include "xSip/message/SipMessage.h"
#include "xUtil/Bytes.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SipStackConfig config;
    // The size picks the variants: its parity the server kind here, and divisibility by three the
    // rules further down. Sizes 6, 3, 2 and 1 thus give OCS with Standard, IMS with Standard, OCS
    // with Ours and IMS with Ours.
    config.serverKind = size % 2 == 0 ? "OCS" : "IMS";
    SipMessage message(config, std::string(AsText({data, size})));
    // The result is not looked at: the accessors and builders below must also cope with a message
    // that did not parse.
    message.Parse();

    message.GetToUser();
    message.GetReferTo();
    message.GetEncryptionKey();
    message.GetMaxForwards();
    message.GetP2PHeaders();
    message.GetExpiresInfo();
    message.GetSubscriptionInfo();
    message.GetSubscribeResponseInfo();
    message.GetOcsRegistrationHeaders();
    message.GetRegistrationInfo(config);
    message.GetContacts();
    message.GetValues(sip_header::kAccept);
    message.IsReadableResponse();
    if (const std::optional<Refusal> refusal =
            message.CheckRequest(size % 3 == 0 ? RequestRules::Standard : RequestRules::Ours))
        message.BuildRefusal(*refusal);

    message.BuildResponse(sip_status::kOk);
    message.BuildEmptyResponse(sip_status::kTrying);
    message.BuildMinimalResponse(sip_status::kOk);
    message.BuildAck();
    // The new messages below take their dialog, route, challenge and call id from the received
    // one, however little of it was there.
    const DialogInfo parties = message.GetDialogInfo();
    SipMessage(config).BuildTrying(message, parties);
    SipMessage(config).BuildOkWithOffer(message, parties, {}, message.RouteSet(), sip_status::kOk);
    SipMessage(config).BuildRegister(message.Challenge(), message.CallId());
    return 0;
}
