// Every body that the SIP stack reads.

#include "xSip/stack/documents/HandoffDocument.h"
#include "xSip/stack/documents/P2PNotice.h"
#include "xSip/stack/documents/PresenceDocument.h"
#include "xSip/stack/documents/SdpReader.h"
#include "xSip/stack/documents/ServerNotices.h"
#include "xSip/stack/documents/WatcherInfo.h"
#include "xUtil/Bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ilumerio;
    using namespace ilumerio::sip_stack;
    const std::string_view body = AsText({data, size});

    // An even size reads the body for a dialout call, an odd one for an ordinary call. The same
    // call then goes to ParseSDP and to both hand-off parses.
    SipCall call{.useDialoutConfig = size % 2 == 0};
    ParseSDP(body, {}, {{VideoSize::Cif, 30, "H263-1998"}}, call);
    ReadPresenceDocument(body);
    ReadRoamingContacts(body);
    ReadMessageSummary(body);
    ReadDtmf("application/dtmf", body);
    ReadDtmf("application/dtmf-relay", body);
    P2PHeader::Parse(body).Line();
    P2PNoticeBody::Parse(body);
    // Only notices that parse are merged, each into empty lists that are thrown away, so no run
    // depends on an earlier one.
    if (const auto info = WatcherInfo::Parse(body)) WatcherLists().Merge(*info);

    // What was read can be handed on.
    if (const auto document = HandoffDocument::Parse(body, call)) {
        // The document is written out and read again. Only the number of calls is compared, not
        // what they hold.
        const auto again = HandoffDocument::Parse(document->Text(), call);
        if (!again || again->calls.size() != document->calls.size()) __builtin_trap();
    }
    return 0;
}
