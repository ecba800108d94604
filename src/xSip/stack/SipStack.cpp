#include "xSip/stack/SipStack.h"

#include "xSip/stack/UserAgent.h"
#include "xUtil/Log.h"

namespace ilumerio {

SipStack::SipStack() : m_Agent(std::make_unique<sip_stack::UserAgent>()) {}

SipStack::~SipStack() {
    Shutdown();
}

bool SipStack::Start(const SipStackConfig& config, StackCallback* callback, UdpSockTimer* udpSocket, SBC* sbc) {
    if (!m_Agent->Lock()->registration.Start(config, udpSocket, sbc)) return false;
    m_Agent->core.StartQueue(callback);
    return true;
}

void SipStack::Dialout(const SipStackConfig& config) {
    const std::string address = FormatIPv4(ResolveHost(config.proxyAddress).value_or(kAnyAddress));
    m_Agent->Lock()->registration.Dialout(config, Endpoint::From(address, config.proxyPort));
}

void SipStack::Shutdown() {
    m_Agent->core.StopQueue();
    const auto agent = m_Agent->Lock();
    agent->core.Halt();
    agent->core.transactions.RemoveIf([](const Transaction&) { return true; });
    Log(LogModule::Sip, "SIP Stack Done.");
}

void SipStack::Register() {
    m_Agent->Lock()->registration.Register();
}

void SipStack::SignOut() {
    m_Agent->Lock()->registration.SignOut();
}

void SipStack::StartLogout(DoneReason reason) {
    const auto agent = m_Agent->Lock();
    if (agent->registration.IsRegistered()) agent->messaging.RequestBalance();
    agent->registration.StartLogout(reason);
}

void SipStack::ScheduleAlternateLogin() {
    m_Agent->Lock()->registration.ScheduleAlternateLogin();
}

// Settings and state.

void SipStack::SetVideoFormats(const VideoFormats& formats) {
    m_Agent->Lock()->core.videoFormats = formats;
}

void SipStack::SetVideoCodecs(const std::string& names) {
    m_Agent->Lock()->core.config.videoCodecs = names;
}

void SipStack::SetSuppressRinging(bool suppress) {
    const auto agent = m_Agent->Lock();
    agent->core.config.suppressRinging = agent->core.dialoutConfig.suppressRinging = suppress;
}

void SipStack::SetPresenceText(const std::string& presence) {
    m_Agent->Lock()->signalling.SetOwnPresence(presence);
}

bool SipStack::IsRegistered() const {
    return m_Agent->Lock()->registration.IsRegistered();
}

bool SipStack::IsPublished() const {
    return m_Agent->Lock()->core.dialoutConfig.publicationAccepted;
}

std::string SipStack::GetLocalAddress() const {
    return m_Agent->Lock()->core.transport.LocalAddress();
}

uint16_t SipStack::GetLocalPort() const {
    return m_Agent->Lock()->core.transport.LocalPort();
}

size_t SipStack::OpenTransactions() const {
    return m_Agent->Lock()->core.transactions.Size();
}

size_t SipStack::RunningTimers() const {
    return m_Agent->Lock()->core.timers.Count();
}

// Calls.

bool SipStack::Invite(std::string& callId, const CallSetup& setup, const std::string& conferenceAttributes) {
    return m_Agent->Lock()->outgoing.Invite(callId, setup, conferenceAttributes);
}

bool SipStack::InviteCollaboration(std::string& callId, const CallSetup& setup, const CollaborationOffer& offer) {
    return m_Agent->Lock()->outgoing.InviteCollaboration(callId, setup, offer);
}

void SipStack::SetReferringCall(const std::string& callId, const std::string& referringCallId) {
    m_Agent->Lock()->transfers.SetReferringCall(callId, referringCallId);
}

void SipStack::Ok(const std::string& callId, const LocalMedia& media) {
    m_Agent->Lock()->incoming.Ok(callId, media);
}

bool SipStack::SessionProgress(const std::string& callId, const LocalMedia& media) {
    return m_Agent->Lock()->incoming.SessionProgress(callId, media);
}

void SipStack::Redirect(const std::string& callId, const std::string& target) {
    m_Agent->Lock()->incoming.Redirect(callId, target);
}

void SipStack::EndCall(const std::string& callId) {
    m_Agent->Lock()->incoming.EndCall(callId);
}

void SipStack::Hold(const std::string& callId) {
    m_Agent->Lock()->changes.Hold(callId, true);
}

void SipStack::Unhold(const std::string& callId) {
    m_Agent->Lock()->changes.Hold(callId, false);
}

bool SipStack::AddVideo(const std::string& callId, const LocalStream& video) {
    return m_Agent->Lock()->changes.AddVideo(callId, video);
}

void SipStack::RemoveVideo(const std::string& callId, const std::string& medium) {
    m_Agent->Lock()->changes.RemoveVideo(callId, medium);
}

void SipStack::AcceptPendingInvite(const std::string& callId, const LocalStream& video) {
    m_Agent->Lock()->changes.AnswerPendingInvite(callId, video);
}

void SipStack::RejectPendingInvite(const std::string& callId) {
    m_Agent->Lock()->changes.AnswerPendingInvite(callId, std::nullopt);
}

bool SipStack::Refer(const std::string& callId, const std::string& target) {
    return m_Agent->Lock()->transfers.Refer(callId, target);
}

void SipStack::AnswerPendingRequest(const std::string& requestName, bool accept) {
    m_Agent->Lock()->requests.AnswerPendingRequest(requestName, accept);
}

// Hand-off.

std::string SipStack::StateInfo(const std::set<std::string>& callIds) const {
    return m_Agent->Lock()->handoffs.StateInfo(callIds);
}

void SipStack::HandoffState(const std::string& state) {
    m_Agent->Lock()->handoffs.HandoffState(state);
}

void SipStack::Handoff(const std::string& callId, const LocalMedia& media, const std::string& conferenceAttributes) {
    m_Agent->Lock()->handoffs.Handoff(callId, media, conferenceAttributes);
}

void SipStack::HandoffCollaboration(const std::string& callId, const LocalMedia& media,
                                    const CollaborationOffer& offer) {
    m_Agent->Lock()->handoffs.HandoffCollaboration(callId, media, offer);
}

void SipStack::HandoffSucceeded(const std::string& callId, const LocalMedia& media) {
    m_Agent->Lock()->handoffs.AcceptUpdate(callId, media);
}

void SipStack::RejectUpdate(const std::string& callId) {
    m_Agent->Lock()->handoffs.RejectUpdate(callId);
}

// Messages.

void SipStack::SendIM(const std::string& recipient, const std::string& body, bool whiteboard,
                      const std::string& contentType) {
    SendIMEx(false, recipient, body, whiteboard, contentType);
}

void SipStack::SendIMEx(bool whiteboardRecord, const std::string& recipient, const std::string& body, bool whiteboard,
                        const std::string& contentType) {
    m_Agent->Lock()->messaging.Send({.target = recipient,
                                     .contentType = contentType,
                                     .body = body,
                                     .whiteboard = whiteboard,
                                     .whiteboardRecord = whiteboardRecord});
}

void SipStack::SendTextMessage(const std::string& recipient, const std::string& body, const std::string& contentType) {
    m_Agent->Lock()->messaging.Send(
        {.target = recipient, .contentType = contentType, .body = body, .isTextMessage = true});
}

void SipStack::StartBalanceRequests(const std::string& target, const std::string& body, std::chrono::seconds interval) {
    m_Agent->Lock()->messaging.StartBalanceRequests(target, body, interval);
}

void SipStack::RequestBalance(std::chrono::milliseconds delay) {
    m_Agent->Lock()->messaging.RequestBalance(delay);
}

void SipStack::Info(const std::string& user, const std::string& headerLines) {
    m_Agent->Lock()->requests.SendInfo(user, headerLines);
}

// Presence on the dial-out server.

void SipStack::Subscribe(const std::string& target, const std::string& event) {
    m_Agent->Lock()->subscriptions.Subscribe(target, event);
}

void SipStack::UnsubscribePresence(const std::string& target) {
    m_Agent->Lock()->subscriptions.UnsubscribePresence(target);
}

void SipStack::SubscribeBuddyList(const std::vector<std::string>& users) {
    m_Agent->Lock()->extensions.Watch(users);
}

// Buddies.

void SipStack::P2PBuddy(const std::string& buddy) {
    m_Agent->Lock()->signalling.SendBuddy(buddy);
}

void SipStack::P2PAccept(const std::string& buddy, const std::string& answer) {
    if (answer == "REJECTED") return P2PEliminate(buddy);
    m_Agent->Lock()->signalling.SendAccept(buddy);
}

void SipStack::P2PActive(const std::string& buddy, int replyRounds, const std::string& presenceForLog) {
    const auto agent = m_Agent->Lock();
    Log(LogModule::Sip, "Active[%s,%s] - %s", buddy, presenceForLog, agent->signalling.OwnPresence());
    agent->signalling.SendActive(buddy, replyRounds);
}

void SipStack::P2PPresence(const std::string& buddy, const std::string& presence) {
    m_Agent->Lock()->signalling.SendPresence(buddy, presence);
}

void SipStack::P2PEliminate(const std::string& buddy) {
    m_Agent->Lock()->signalling.SendEliminate(buddy);
}

void SipStack::Options(const std::string& target, const std::string& notice) {
    m_Agent->Lock()->requests.SendOptions(target, notice);
}

std::string SipStack::GetPresence(const std::string& buddy) const {
    return m_Agent->Lock()->presence.Get(buddy);
}

void SipStack::RemovePresence(const std::string& buddy) {
    m_Agent->Lock()->presence.Remove(buddy);
}

void SipStack::ScheduleFlushPeer(const std::string& peer) {
    m_Agent->Lock()->signalling.ScheduleFlush(peer);
}

void SipStack::CancelFlushPeer(const std::string& peer) {
    m_Agent->Lock()->signalling.CancelFlush(peer);
}

}  // namespace ilumerio
