#include "xSip/message/HeaderValues.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xSip/message/sdp/SdpBodies.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using namespace sip_status;

/// The caller's epid, which an "OCS" server wants back.
std::string RemoteEpid(const SipMessage& response, const SipMessage& request) {
    return IsOcs(response.Config()) ? ";epid=" + request.ReadRemoteEpid() : "";
}

MessageWriter& FromAndTo(MessageWriter& writer, const SipMessage& response, const DialogInfo& parties,
                         std::string_view fromParameters = {}, bool withToTag = true) {
    writer.Header("From: ", parties.from, ";tag=", response.FromTag(), fromParameters);
    return withToTag ? writer.Header("To: ", parties.to, ";tag=", response.ToTag()) : writer.Header("To: ", parties.to);
}

/// Whether the answer goes back through a provider's proxies, which learn the dialog's route from its Record-Route.
bool ThroughProxies(const SipStackConfig& config) {
    return IsOcs(config) || config.dialoutActive;
}

/// The end of an "OCS" answer without a body.
std::string FinishSigned(MessageWriter& writer, const SipMessage& response, const DialogInfo& parties) {
    return writer.CallIdAndCSeq().Lines(SignedResponseLine(response, parties)).Lines(kUserAgentLine).Finish();
}

}  // namespace

void SipMessage::BeginResponse(const SipMessage& request, int code) {
    m_IsRequest = false;
    m_StatusCode = code;
    m_Method = request.m_Method;
    // Only the dial-out account's answers go by their Via; the request's answers share the reading.
    if (Config().dialoutActive && request.m_IsRequest && !request.m_ViaLines.empty()) {
        if (request.m_AnswerPort == 0) {
            const std::string_view via(request.m_ViaLines);
            request.m_AnswerPort = AnswerPortOfVia(via.substr(request.m_TopViaOffset, request.m_TopViaSize));
        }
        m_AnswerPort = request.m_AnswerPort;
    }
    CopyTransactionKey(request);
}

void SipMessage::BuildTrying(const SipMessage& request, const DialogInfo& parties) {
    BeginResponse(request, kTrying);
    WriteBareResponse(request, parties, IsOcs(Config()));
}

void SipMessage::BuildUnsupportedMediaType(const SipMessage& request, const DialogInfo& parties) {
    BeginResponse(request, kUnsupportedMediaType);
    WriteBareResponse(request, parties, false);
}

void SipMessage::WriteBareResponse(const SipMessage& request, const DialogInfo& parties, bool withToTag) {
    MessageWriter writer(*this);
    writer.StatusLine(ReasonPhrase(m_StatusCode)).Lines(request.m_ViaLines);
    FromAndTo(writer, *this, parties, RemoteEpid(*this, request), withToTag);
    SetText(IsOcs(Config()) ? FinishSigned(writer, *this, parties) : writer.CallIdAndCSeq().Finish());
}

std::string SipMessage::ReturnPath(const SipMessage& request) const {
    // Every Via as it came, since each hop finds its own transaction by its own value (RFC 3261 8.2.6.2).
    return request.m_ViaLines + (ThroughProxies(Config()) ? request.m_RecordRouteLines : "");
}

void SipMessage::BuildRinging(const SipMessage& request, const DialogInfo& parties) {
    BeginResponse(request, kRinging);
    MessageWriter writer(*this);
    writer.StatusLine(ReasonPhrase(m_StatusCode)).Lines(ReturnPath(request));
    FromAndTo(writer, *this, parties, RemoteEpid(*this, request));
    SetText(IsOcs(Config()) ? FinishSigned(writer, *this, parties) : writer.Contact().CallIdAndCSeq().Finish());
}

void SipMessage::BuildSessionProgress(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                                      const VideoFormats& formats) {
    BeginResponse(request, kSessionProgress);
    const std::string sdp = BuildOfferSdp(Config(), call, formats);
    MessageWriter writer(*this);
    writer.StatusLine(ReasonPhrase(m_StatusCode)).Lines(ReturnPath(request)).Lines(SignedResponseLine(*this, parties));
    FromAndTo(writer, *this, parties);
    if (!IsOcs(Config())) writer.Line("Contact: %s", parties.contact);
    writer.CallIdAndCSeq().Line("Content-Length: %d", sdp.size()).Line("Content-Type: %s", kSdpContentType);
    SetText(writer.Close(sdp));
}

void SipMessage::BuildOkWithOffer(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                                  std::string_view routeSet, int code, MediaDirection direction) {
    BeginResponse(request, code);
    const std::string sdp = BuildSessionAnswerSdp(Config(), call, direction);
    if (!IsOcs(Config())) return WriteOk(request, parties, call, sdp, routeSet);

    MessageWriter writer(*this);
    writer.StatusLine("Ok")
        .Lines(request.m_RecordRouteLines)
        .Lines(request.m_ViaLines)
        .Lines(SignedResponseLine(*this, parties));
    SetText(FromAndTo(writer, *this, parties, RemoteEpid(*this, request))
                .Line("Contact: %s", Config().ocsContact)
                .CallIdAndCSeq()
                .Lines(kUserAgentLine)
                .Lines(kAllowLine)
                .Line("Supported: Replaces")
                .Finish(kSdpContentType, sdp));
}

void SipMessage::BuildInviteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call) {
    BeginResponse(request, kOk);
    WriteOk(request, parties, call, BuildAnswerSdp(Config(), call));
}

void SipMessage::BuildReInviteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                                 MediaDirection direction) {
    BeginResponse(request, kOk);
    WriteOk(request, parties, call, BuildSessionAnswerSdp(Config(), call, direction));
}

void SipMessage::WriteOk(const SipMessage& request, const DialogInfo& parties, const SipCall& call,
                         std::string_view sdp, std::string_view routeSet) {
    // A provider's proxies learn the route from the Record-Route that we give back; our peers from the route lines.
    MessageWriter writer(*this);
    writer.StatusLine("Ok")
        .Lines(Config().dialoutActive ? request.m_RecordRouteLines : RouteHeaderLines(routeSet))
        .Lines(request.m_ViaLines)
        .Lines(CollaborationHeader(Config(), call));
    SetText(FromAndTo(writer, *this, parties).Contact().CallIdAndCSeq().Finish(kSdpContentType, sdp));
}

void SipMessage::BuildRedirect(const SipMessage& request, const DialogInfo& parties, std::string_view target) {
    BeginResponse(request, kMovedTemporarily);
    MessageWriter writer(*this);
    writer.StatusLine(ReasonPhrase(m_StatusCode)).Lines(request.m_ViaLines);
    SetText(FromAndTo(writer, *this, parties)
                .Line("Contact: <sip:%s@%s>", target, Config().domain)
                .CallIdAndCSeq()
                .Lines(kUserAgentLine)
                .Finish());
}

void SipMessage::BuildTemporarilyUnavailable(const SipMessage& request, const DialogInfo& parties,
                                             std::string_view headerLines) {
    WriteRefusal(request, parties, kTemporarilyUnavailable, IsOcs(Config()) ? "" : headerLines);
}

void SipMessage::BuildRequestTerminated(const SipMessage& request, const DialogInfo& parties) {
    WriteRefusal(request, parties, kRequestTerminated, "");
}

void SipMessage::WriteRefusal(const SipMessage& request, const DialogInfo& parties, int code,
                              std::string_view headerLines) {
    BeginResponse(request, code);
    MessageWriter writer(*this);
    writer.StatusLine(ReasonPhrase(m_StatusCode))
        .Lines(headerLines)
        .Lines(ReturnPath(request))
        .Lines(SignedResponseLine(*this, parties));
    SetText(FromAndTo(writer, *this, parties, RemoteEpid(*this, request)).CallIdAndCSeq().Finish());
}

}  // namespace ilumerio
