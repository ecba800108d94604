/*
 * Builds the requests that carry an SDP offer: the first INVITE of a call, the re-INVITEs within
 * it, and UPDATE. BuildInvite writes the first one itself or leaves it to WriteOcsInvite; the
 * others choose an SDP body and pass it to WriteOffer with the dialog. In both cases method and
 * remote party are set, and SDP and authorization made, before BeginRequest. The text is written
 * after it, because the writer reads the tags, branch and CSeq of the message.
 */
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xSip/message/sdp/SdpBodies.h"

namespace ilumerio {

void SipMessage::BuildInvite(const SipCall& call, const VideoFormats& formats, const SipChallenge& challenge,
                             std::string_view callId, std::string_view fromTag) {
    m_Method = SipMethod::Invite;
    m_RemoteParty = call.remoteParty;
    const std::string sdp = BuildOfferSdp(Config(), call, formats);
    // An "OCS" account gets no answer to the challenge. Its signature covers the tags and the
    // CSeq, so WriteOcsInvite makes it once BeginRequest has run.
    const std::string authorization = IsOcs(Config()) ? "" : BuildAuthorization(challenge, m_RemoteParty);
    BeginRequest(m_Method, callId, fromTag);
    if (IsOcs(Config())) return WriteOcsInvite(sdp);

    const std::string callee = PartyAddress(Config(), m_RemoteParty);
    const std::string transport = TransportParameter(Config());
    MessageWriter writer(*this);
    // For the server kind "VCS" the transport parameter is left out of the Request-URI only;
    // Contact still has it.
    writer.RequestLine("sip:" + callee + (Config().serverKind == "VCS" ? "" : transport))
        .Lines(ImsRouteLine(Config()))
        .Lines(CollaborationHeader(Config(), call));
    // Without a media key the whole header is missing, rather than present with an empty key.
    if (!call.mediaKey.empty()) writer.Line("P-Encryption: key=%s", call.mediaKey);
    writer.Addressing(Config().displayName, callee).Contact(transport).Capabilities().Lines(authorization);
    SetText(writer.Finish(kSdpContentType, sdp));
}

void SipMessage::WriteOcsInvite(std::string_view sdp) {
    // The remote party must be a bare user name here, since the domain is added whatever it holds.
    // The same address goes into the Request-URI, the To line and the signature, which must agree.
    const std::string callee = m_RemoteParty + "@" + Config().domain;
    // To has no tag, as there is no dialog yet. The signature may come after the headers it
    // covers, because it is made from the fields of the message and not from the text written so
    // far.
    SetText(MessageWriter(*this)
                .RequestLine("sip:" + callee)
                .Via(false)
                .Lines(kMaxForwardsLine)
                .Line("From: <sip:%s>;tag=%s%s", OwnAddress(Config()), m_FromTag, EpidParameter(Config()))
                .Line("To: <sip:%s>", callee)
                .CallIdAndCSeq()
                .Line("Contact: %s", Config().ocsContact)
                .Lines(kUserAgentLine)
                .Lines("Supported: timer\r\n"
                       "Supported: ms-sender\r\n"
                       "Supported: ms-early-media\r\n"
                       "Supported: Replaces\r\n"
                       "ms-keep-alive: UAC;hop-hop=yes\r\n"
                       "Allow: INVITE, BYE, ACK, CANCEL, INFO, UPDATE, REFER, NOTIFY, BENOTIFY, OPTIONS\r\n")
                .Lines(SignedRequestLine(*this, callee))
                .Finish(kSdpContentType, sdp));
}

void SipMessage::BuildReInviteWithVideo(const SipCall& call, const VideoFormats& formats, const SipDialog& dialog,
                                        const SipChallenge& challenge) {
    WriteOffer(SipMethod::Invite, call, dialog, challenge, BuildSdpWithVideo(Config(), call, formats));
}

void SipMessage::BuildReInviteWithoutVideo(const SipCall& call, const SipDialog& dialog,
                                           const SipChallenge& challenge) {
    WriteOffer(SipMethod::Invite, call, dialog, challenge, BuildSdpWithoutVideo(Config(), call));
}

void SipMessage::BuildHoldReInvite(const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge) {
    // Hold and resume differ from the other re-INVITEs in the SDP alone; the dialog and the
    // headers are treated alike.
    WriteOffer(SipMethod::Invite, call, dialog, challenge, BuildHoldSdp(Config(), call));
}

void SipMessage::BuildResumeReInvite(const SipCall& call, const SipDialog& dialog, const SipChallenge& challenge) {
    WriteOffer(SipMethod::Invite, call, dialog, challenge, BuildResumeSdp(Config(), call));
}

void SipMessage::BuildUpdate(const SipCall& call, const VideoFormats& formats, const SipDialog& dialog,
                             const SipChallenge& challenge, std::string_view headerName) {
    // A headerName of "Foo" adds the line "P-Foo: true", and an empty one adds nothing.
    WriteOffer(SipMethod::Update, call, dialog, challenge, BuildOfferSdp(Config(), call, formats),
               headerName.empty() ? "" : FormatString("P-%s: true\r\n", headerName));
}

void SipMessage::WriteOffer(SipMethod method, const SipCall& call, const SipDialog& dialog,
                            const SipChallenge& challenge, std::string_view sdp, std::string_view headerLines) {
    m_Method = method;
    m_RemoteParty = call.remoteParty;
    const std::string authorization = BuildAuthorization(challenge, m_RemoteParty);
    BeginRequest(method, dialog);
    // The far end's contact is used when the dialog knows it. Otherwise the address is worked out
    // from the remote party.
    const std::string uri = dialog.remoteTarget.empty() ? TargetUri(Config(), m_RemoteParty) : dialog.remoteTarget;
    // Request-URI and To may differ: the first is where the far end can be reached now, the second
    // names the party called. The dialog's route lines follow the start line, and the To tag is
    // added when the message has one.
    SetText(MessageWriter(*this)
                .RequestLine(AddressOf(uri))
                .Lines(RouteLine(dialog.routeSet))
                .Lines(headerLines)
                .Addressing(Config().displayName, PartyAddress(Config(), m_RemoteParty))
                .Contact()
                .Capabilities()
                .Lines(authorization)
                .Finish(kSdpContentType, sdp));
}

}  // namespace ilumerio
