#include "xSip/stack/RequestScreen.h"

#include <algorithm>

#include "xSip/message/HeaderLines.h"
#include "xSip/message/HeaderValues.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {
namespace {

using namespace sip_status;

/// A body without a type has long been taken for one.
bool IsSessionDescription(std::string_view mediaType) {
    const std::string type = MediaType(mediaType);
    return type.empty() || type.starts_with("application/sdp") || type.starts_with("multipart/");
}

/// Whether an Accept value admits a session description.
bool Admits(const std::string& accepted) {
    const std::string type = MediaType(accepted.substr(0, accepted.find(';')));
    return type == "application/sdp" || type == "application/*" || type == "*/*";
}

}  // namespace

bool RequestScreen::Refuses(const SipMessage& request) const {
    const bool fromDialout = PathOf(request.Config()) == SipPath::Dialout;
    std::optional<Refusal> refusal = request.CheckRequest(fromDialout ? RequestRules::Standard : RequestRules::Ours);
    if (!refusal && fromDialout && request.Method() == SipMethod::Invite) refusal = CheckOffer(request);
    if (!refusal) return false;

    Log(LogModule::Sip, "SipStack::HandleSIPMessage   Refused with %d.", refusal->code);
    if (refusal->code != 0 && request.Method() != SipMethod::Ack) m_Core.Reply(request, request.BuildRefusal(*refusal));
    return true;
}

std::optional<Refusal> RequestScreen::CheckOffer(const SipMessage& invite) const {
    // An INVITE without an offer is the calls' to answer.
    if (Trimmed(invite.Body()).empty()) return std::nullopt;
    const std::vector<std::string> encodings = invite.GetValues(sip_header::kContentEncoding);
    const bool plain =
        std::ranges::all_of(encodings, [](const std::string& coding) { return EqualsIgnoreCase(coding, "identity"); });
    if (!IsSessionDescription(invite.ContentType()) || !plain) {
        return Refusal{kUnsupportedMediaType, "Accept: application/sdp\r\nAccept-Encoding: identity\r\n"};
    }
    const std::vector<std::string> accepted = invite.GetValues(sip_header::kAccept);
    if (!accepted.empty() && std::ranges::none_of(accepted, Admits)) {
        return Refusal{kNotAcceptable, "Accept: application/sdp\r\n"};
    }
    // The call that this INVITE starts takes the reading.
    if (!m_Calls.ScreenOffer(invite.Body())) return Refusal{kNotAcceptableHere};
    return std::nullopt;
}

}  // namespace ilumerio::sip_stack
