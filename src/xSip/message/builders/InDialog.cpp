/*
 * Builds the requests that follow an INVITE: CANCEL, ACK, BYE, REFER and the NOTIFY that reports
 * on a transfer. CANCEL and the ACKs made from an INVITE copy its transaction key, while BYE,
 * REFER and NOTIFY start with BeginRequest on the dialog. This comes before the writing, because
 * the writer and the signature read method, tags, branch, Call-ID and CSeq from the message
 * itself. The finished text is stored with SetText, except in BuildAck, which returns it and
 * leaves the message as it was.
 */
#include "xSip/message/HeaderLines.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/OcsSigning.h"
#include "xSip/message/builders/MessageWriter.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// The party's user in our own domain.
std::string InOwnDomain(const SipStackConfig& config, std::string_view party) {
    return SplitAtFirst(party, "@").first + "@" + config.domain;
}

/// The lines from To to CSeq of REFER and its NOTIFY, which have no display names.
MessageWriter& TransferAddressing(MessageWriter& writer, const SipMessage& request, std::string_view remoteUser) {
    // Via asks for rport in the REFER only; the NOTIFY goes without it.
    return writer.Line("To: <sip:%s@%s>;tag=%s", remoteUser, request.Config().domain, request.ToTag())
        .Line("From: <sip:%s>;tag=%s", OwnAddress(request.Config()), request.FromTag())
        .Via(request.Method() == SipMethod::Refer)
        .CallIdAndCSeq();
}

/// The Request-URI of a request that we built.
std::string_view RequestUriOf(const HeaderLines& lines) {
    const std::string_view start = lines.StartLine();
    const size_t uriStart = start.find(' ') + 1;
    return start.substr(uriStart, start.rfind(' ') - uriStart);
}

/// The Route lines of a request that we built, as they stand.
std::string RouteLinesOf(const HeaderLines& lines) {
    // The order of the lines is kept, since it is the order in which the proxies are visited. A
    // line's text has no line break of its own, so one is added to each.
    std::string routes;
    for (const HeaderLine& line : lines) {
        if (line.Is(sip_header::kRoute)) routes += std::string(line.text) + "\r\n";
    }
    return routes;
}

}  // namespace

/// It goes the INVITE's own way, with its Request-URI and its Route lines (RFC 3261 9.1): a provider's proxy matches it
/// by them, and the ACK of the 487 takes them from here.
void SipMessage::BuildCancel(const SipCall& call, const SipMessage& invite) {
    // Method and transaction key must be in place before the writer runs: the signature covers
    // them, and the CSeq line pairs the INVITE's number with the word CANCEL.
    m_Method = SipMethod::Cancel;
    m_RemoteParty = invite.m_RemoteParty;
    CopyTransactionKey(invite);

    const std::string callee = PartyAddress(Config(), call.remoteParty);
    const HeaderLines& lines = invite.Headers();
    MessageWriter writer(*this);
    writer.RequestLine(RequestUriOf(lines))
        .Lines(RouteLinesOf(lines))
        .Lines(CollaborationHeader(Config(), call))
        .Lines(SignedRequestLine(*this, InOwnDomain(Config(), callee)));
    if (IsOcs(Config())) {
        writer.Line("Via: SIP/2.0/%s %s:%d", TransportName(Config()), Config().localAddress, Config().localPort);
    } else {
        writer.Via();
    }
    // To is written without a tag, as in the first INVITE, which was sent before the far end had
    // given one.
    writer.Lines(kMaxForwardsLine)
        .Line("From: <sip:%s>;tag=%s%s", OwnAddress(Config()), m_FromTag, EpidParameter(Config()))
        .Line("To: <sip:%s>", callee)
        .CallIdAndCSeq();
    SetText(writer.Finish());
}

// Copies Via, From and To from the re-INVITE as whole lines. The server finds the request to
// cancel by the branch in Via, and the To line of a re-INVITE already has the far end's tag, so
// composing these lines afresh could break the match. Only CSeq differs, by its method.
void SipMessage::BuildReInviteCancel(const SipMessage& reInvite) {
    m_Method = SipMethod::Cancel;
    m_RemoteParty = reInvite.m_RemoteParty;
    CopyTransactionKey(reInvite);

    const HeaderLines& lines = reInvite.Headers();
    MessageWriter writer(*this);
    writer.RequestLine(RequestUriOf(lines))
        .Lines(RouteLinesOf(lines))
        .Header(lines.First(sip_header::kVia).text)
        .Header(lines.First(sip_header::kFrom).text)
        .Header(lines.First(sip_header::kTo).text)
        .CallIdAndCSeq()
        .Lines(kMaxForwardsLine);
    SetText(writer.Finish());
}

void SipMessage::BuildInviteAck(const SipMessage& invite, std::string_view routeSet, bool ofSuccess) {
    // A success is acknowledged at the party's address through the given route set, with a branch
    // of its own.
    if (ofSuccess) {
        return WriteAck(invite, TargetUri(Config(), invite.m_RemoteParty) + TransportParameter(Config()),
                        RouteHeaderLines(routeSet), true);
    }
    // That of a failure belongs to the INVITE's transaction, and takes the INVITE's own way: its Request-URI and its
    // Route lines (RFC 3261 17.1.1.3). A re-INVITE went to the far end's Contact through the dialog's route.
    const HeaderLines& lines = invite.Headers();
    WriteAck(invite, RequestUriOf(lines), RouteLinesOf(lines), false);
}

// Acknowledges a success at the contact that the caller passes in, where BuildInviteAck would work
// out the address from the INVITE's remote party.
void SipMessage::BuildInviteAckToContact(const SipMessage& invite, std::string_view contact,
                                         std::string_view routeSet) {
    WriteAck(invite, AddressOf(contact), RouteHeaderLines(routeSet), true);
}

// Both ways of acknowledging an INVITE end here. The routeLines must be whole header lines with
// their line breaks, because they are added without a check.
void SipMessage::WriteAck(const SipMessage& invite, std::string_view uri, std::string_view routeLines, bool ofSuccess) {
    m_Method = SipMethod::Ack;
    CopyTransactionKey(invite);
    // The ACK of a success is a transaction of its own and needs a new branch. That of a failure
    // must keep the copied one, or the server could not match it to the INVITE. The signature and
    // Via are made further down, so the branch has to be settled here.
    if (ofSuccess) m_Branch = NewBranch();
    const std::string callee = PartyAddress(Config(), invite.m_RemoteParty);
    SetText(MessageWriter(*this)
                .RequestLine(uri)
                .Lines(routeLines)
                .Lines(SignedRequestLine(*this, callee))
                .To(Config().displayName, callee)
                .From(EpidParameter(Config()))
                .Via()
                .CallIdAndCSeq()
                .Lines(kMaxForwardsLine)
                .Finish());
}

// Works on the message that holds the answer: status code, contact, parties and tags are its own.
// It is const, so the new branch goes into the text only, and two calls for one success give two
// different branches.
std::string SipMessage::BuildAck(std::string_view routeSet) const {
    // An empty argument means the route set that this message holds itself.
    if (routeSet.empty()) routeSet = m_RouteSet;
    const DialogInfo parties = GetDialogInfo();
    MessageWriter writer(*this);
    const bool success = sip_status::IsSuccess(m_StatusCode);
    if (success && !m_Contact.empty()) {
        // This one travels end to end, so it must find the callee by itself.
        writer.Line("ACK %s SIP/2.0", AddressOf(m_Contact)).Lines(RouteHeaderLines(routeSet));
    } else {
        writer.Line("ACK sip:%s@%s%s SIP/2.0", parties.fromUser, Config().domain, TransportParameter(Config()));
    }
    // The ACK's method is spelled out, since CallIdAndCSeq would write the method of this message
    // instead. For a failure the empty branch makes Via fall back on the message's own.
    return writer.Line("To: %s;tag=%s", parties.to, m_ToTag)
        .Line("From: %s;tag=%s", parties.from, m_FromTag)
        .Via(true, success ? NewBranch() : "")
        .Line("Call-ID : %s", m_CallId)
        .Line("CSeq: %d ACK", m_CSeq)
        .Finish();
}

// The flag outgoing tells who placed the call. It decides where the far end's name comes from: the
// remoteParty argument for a call we made, the dialog's contact for one we received.
void SipMessage::BuildBye(std::string_view remoteParty, const SipDialog& dialog, bool outgoing) {
    BeginRequest(SipMethod::Bye, dialog);
    const std::string contact = AddressOf(dialog.remoteTarget);
    // Cuts off the URI parameters: "sip:bob@host;transport=tcp" becomes "sip:bob@host". An "OCS"
    // account keeps them in its Request-URI.
    const std::string bareContact = SplitAtFirst(contact, ";").first;
    const std::string& wholeContact = outgoing ? dialog.remoteTarget : contact;
    const std::string peer = outgoing ? std::string(remoteParty) : UserOf(bareContact);

    MessageWriter writer(*this);
    writer.RequestLine(IsOcs(Config()) ? wholeContact : bareContact)
        .Lines(RouteLine(dialog.routeSet))
        .Lines(SignedRequestLine(*this, InOwnDomain(Config(), peer)));
    // For a call we made, To and From are composed from the account again. For one we received,
    // the names come from the dialog, with the far end in To, because this request runs against
    // the direction of the INVITE.
    if (outgoing) {
        writer.To(Config().displayName, PartyAddress(Config(), remoteParty)).From();
    } else {
        writer.Line("To: %s;tag=%s", dialog.remoteName, m_ToTag).Line("From: %s;tag=%s", dialog.localName, m_FromTag);
    }
    SetText(writer.Via().CallIdAndCSeq().Capabilities().Finish());
}

void SipMessage::BuildRefer(std::string_view remoteUser, std::string_view transferTarget, const SipDialog& dialog) {
    BeginRequest(SipMethod::Refer, dialog);
    MessageWriter writer(*this);
    writer.RequestLine(AddressOf(dialog.remoteTarget)).Lines(RouteLine(dialog.routeSet));
    // The transfer target must be a bare user name, as the account's domain is put after it.
    SetText(TransferAddressing(writer, *this, remoteUser)
                .Contact()
                .Lines(kMaxForwardsLine)
                .Line("Refer-To: <sip:%s@%s>", transferTarget, Config().domain)
                .Line("Referred-By: <sip:%s>", OwnAddress(Config()))
                .Finish());
}

void SipMessage::BuildReferNotify(std::string_view remoteUser, const SipDialog& dialog, int code) {
    using namespace sip_status;
    // Ringing and session progress are reported alike: 183 goes out as "180 Ringing" and keeps the
    // subscription active, as 100 does. A 200 goes out as "200 ok" and ends it.
    const bool ringing = code == kRinging || code == kSessionProgress;
    const bool active = ringing || code == kTrying;
    const std::string_view progress = ringing ? "180 Ringing" : active ? "100 Trying" : "200 ok";

    BeginRequest(SipMethod::Notify, dialog);
    MessageWriter writer(*this);
    writer.RequestLine(FormatString("sip:%s@%s", remoteUser, Config().domain)).Lines(RouteLine(dialog.routeSet));
    // Finish gets the body alone, because the Content-Type line is already written above it.
    SetText(TransferAddressing(writer, *this, remoteUser)
                .Line("Contact: %s", dialog.remoteTarget)
                .Lines(kMaxForwardsLine)
                .Line("Event: refer")
                .Line("Content-Type: message/sipfrag")
                .Line("Subscription-State: %s", active ? "active;expires=3600" : "terminated;reason=noresource")
                .Finish(FormatString("SIP/2.0 %s\r\n", progress)));
}

}  // namespace ilumerio
