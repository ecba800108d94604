#include "xSip/stack/account/Registration.h"

#include "platform/system/Random.h"
#include "xSip/message/SharedLines.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 30s;
constexpr auto kSignOutDelay = 1500ms;
constexpr auto kAlternateLoginDelay = 1500ms;
constexpr auto kLogoutCheckInterval = 650ms;
constexpr auto kLongestLogout = 19'752ms;
constexpr int32_t kPublicationExpiry = 600;
constexpr int kMaxDigestAttempts = 2;
constexpr int kMaxNtlmAttempts = 3;
constexpr auto kRetryBase = 30s;
constexpr auto kLongestRetry = 1800s;
constexpr auto kSoonestRetry = 2s;

const std::string kConnectTimer = "TLS.CONNECT.TIMEOUT";
const std::string kRefreshTimer = "REGISTRATION";

/// The engine's settings, with fresh working values.
SipStackConfig NewAccount(SipStackConfig account) {
    if (account.endpointId.empty()) account.endpointId = "PC" + account.userName;
    account.presence = {.tupleId = "t" + Md5Hex(account.userName + account.domain),
                        .deviceId = "d" + Md5Hex(account.endpointId),
                        .personId = "p" + Md5Hex(account.userName),
                        .publicationExpiry = kPublicationExpiry};
    account.publicationSettled = account.publicationAccepted = account.dialoutActive = false;
    return account;
}

/// Our routable address, and what later requests are signed with.
void TakeOcsValues(const OcsRegistration& answer, SipStackConfig& account) {
    SipConfigOptions& options = account.options;
    account.ocsContact = "<" + TextBetween(answer.contact, "gruu=\"", "\"") + ">";
    Log(LogModule::Sip, "OCS Contact Header = [%s]", account.ocsContact);

    if (!Trimmed(answer.authenticationInfo).starts_with("NTLM")) return;
    for (const std::string& item : Split(TextAfter(answer.authenticationInfo, "NTLM"), ',')) {
        auto [name, value] = SplitAtFirst(Trimmed(item), "=");
        Trim(value, "\"");
        if (name == "realm") options.realm = value;
        if (name == "targetname") options.targetName = value;
        if (name == "version") options.version = value;
        if (name == "opaque") options.opaque = value;
    }
}

/// RFC 5626 4.5: twice as long after each failure in a row, at most half an hour, and a random half of that less, so
/// that the clients of a server that has come back do not all register at once.
Clock::duration RetryDelay(int failures) {
    const std::chrono::seconds longest = std::min(kLongestRetry, kRetryBase * (1 << std::min(failures, 6)));
    const double share = RandomUInt32() / 4294967296.0;
    return std::chrono::duration_cast<Clock::duration>(longest / 2 + longest / 2 * share);
}

/// What a registrar may say of a moment and not of our account: a time-out, which RFC 3261 21.4.9 lets us repeat at
/// any later time, and a server error, which 21.5.1 lets us try again after several seconds (a 503 without
/// Retry-After counts as a 500, 21.5.4), but not one that says the server cannot take our request at all. So too a
/// refused answer to a challenge while we hold a binding: the binding was made with these same credentials, and a
/// registrar that cannot read its own table of users challenges again rather than say so. A try is what the back-off
/// would send later, only sooner.
bool SaysNothingOfTheAccount(int code) {
    if (code == sip_status::kRequestTimeout || code == kRegistrationRefusedCredentials) return true;
    if (code < sip_status::kServerInternalError || code >= 600) return false;
    return code != sip_status::kNotImplemented && code != sip_status::kVersionNotSupported &&
           code != sip_status::kMessageTooLarge;
}

}  // namespace

bool Registration::Start(const SipStackConfig& config, UdpSockTimer* udpSocket, SBC* sbc) {
    SipStackConfig& account = m_Core.config = NewAccount(config);
    m_Core.receivedSettings[0].reset();  // The old settings, password and all, go with their last message.
    account.serverKind.clear();
    if (!m_Core.transport.Open(account, udpSocket, sbc)) return false;
    account.localPort = m_Core.transport.LocalPort();
    m_Registered = sbc != nullptr;

    if (account.transport != SipTransportKind::Udp) {
        AwaitConnection();
        return true;
    }
    if (account.registerAtStart) Register();
    if (sbc) {
        SendPinholes();
        KeepNatOpen();
    }
    return true;
}

void Registration::Dialout(const SipStackConfig& config, Endpoint server) {
    SipStackConfig& account = m_Core.dialoutConfig = NewAccount(config);
    m_Core.receivedSettings[1].reset();
    account.dialoutActive = true;
    account.localPort = account.registeredPort = m_Core.transport.LocalPort();
    m_Core.config.reregisterInterval = account.reregisterInterval;
    m_Core.config.expiry = account.expiry;
    if (IsOcs(account)) {
        account.options.epid = Md5Hex8(FormatString("%s:%s:%s:%s:%d:%s:%d", config.credentials.authName,
                                                    config.credentials.password, config.domain, config.proxyAddress,
                                                    config.proxyPort, config.localAddress, config.localPort));
        account.options.instanceTag = Md5Hex8(MakeUniqueId());
    }

    Log(LogModule::Sip, "SipStack::HandleDialout Entry -- %d", static_cast<int>(account.transport));
    m_CallId.clear();
    m_FromTag.clear();
    m_Failures = 0;
    m_BindingEnds = {};
    m_DialoutServer = server;
    m_Core.transport.OpenDialout(account, server);
    m_DialoutConnected = account.transport == SipTransportKind::Udp;
    m_DialoutConnected ? Register() : AwaitConnection();
}

void Registration::AwaitConnection() {
    m_Core.timers.Restart(kConnectTimer, kConnectTimeout, [this] { OnConnect(false); });
}

void Registration::OnConnect(bool ok) {
    m_Core.timers.Stop(kConnectTimer);
    if (ok) {
        Account().localPort = m_Core.transport.LocalPort(PathOf(Account()));
        m_DialoutConnected = true;
        return Register();
    }
    Log(LogModule::Sip, "TLS Connect Failed");
    if (!m_Core.signingOut) Fail(kRegistrationConnectFailed);
}

void Registration::OnSocketError(SocketErrorCode code, SipPath path) {
    if (code == SocketErrorCode::Udp) {
        Log(LogModule::Sip, "Socket Failed. Shutdown sip stack...\n");
        return m_Core.Finish(DoneReason::SocketFailed);
    }
    m_Core.timers.Stop(kConnectTimer);
    Log(LogModule::Sip, "TLS Socket Error: Reconnecting");
    // The main stream connects again by itself; the dial-out stream has gone, and with it our binding.
    if (path != SipPath::Dialout || !m_DialoutConnected || m_Core.signingOut) return;
    m_DialoutConnected = false;
    m_BindingEnds = {};
    m_Core.timers.Stop(kRefreshTimer);
    Fail(kRegistrationConnectFailed);
}

void Registration::KeepNatOpen() {
    m_Core.timers.Repeat("FIREWALL", std::chrono::seconds(m_Core.config.keepAliveInterval), [this] { SendPinholes(); });
}

void Registration::SendPinholes() {
    m_Core.transport.Send(SipPath::Main, "\r\n");
    if (m_DialoutConnected) m_Core.transport.Send(SipPath::Dialout, "\r\n");
}

void Registration::Register() {
    m_RegisterAttempts = 1;
    Send(m_Core.challenges[SipMethod::Register], false);
}

void Registration::Unregister() {
    m_UnregisterAttempts = 1;
    Send(m_Core.challenges[SipMethod::Register], true);
}

/// RFC 3261 10.2: a registrar tells our requests apart from those of the account's other devices by Call-ID.
void Registration::Send(const SipChallenge& challenge, bool unregistering) {
    const auto& transaction = m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        if (unregistering) return request.SendUnregister(Account(), challenge, m_CallId, m_FromTag);
        request.SendRegister(Account(), challenge, m_CallId, m_FromTag);
    });
    m_CallId = transaction.Message().CallId();
    m_FromTag = transaction.Message().FromTag();
}

void Registration::OnChallenge(const results::Challenge& challenge) {
    int& attempts = challenge.unregistering ? m_UnregisterAttempts : m_RegisterAttempts;
    if (attempts >= (IsOcs(Account()) ? kMaxNtlmAttempts : kMaxDigestAttempts)) {
        if (!challenge.unregistering) Fail(kRegistrationRefusedCredentials);
        return;
    }

    ++attempts;
    if (!challenge.unregistering) m_Core.challenges[SipMethod::Register] = challenge.challenge;
    Send(challenge.challenge, challenge.unregistering);
}

void Registration::OnRegisterOk(const SipMessage& response) {
    if (!IsIms(m_Core.dialoutConfig)) return;
    SipConfigLists& ims = m_Core.dialoutConfig.ims;
    ims.associatedIdentities.clear();
    response.GetRegistrationInfo(m_Core.dialoutConfig);
    for (const std::string& identity : ims.associatedIdentities)
        Log(LogModule::Sip, "IMS P-Associated-URI = [%s]", identity);
    Log(LogModule::Sip, "IMS Next Nonce       = [%s]", ims.nextNonce);
    Log(LogModule::Sip, "IMS Path             = [%s]", ims.path);
    Log(LogModule::Sip, "IMS Service Route    = [%s]", ims.serviceRoute);
}

void Registration::OnResult(const NonInviteClientTransaction& transaction, int code) {
    const bool ok = code == sip_status::kOk;
    if (!ok && (code < sip_status::kBadRequest || sip_status::IsChallenge(code))) return;
    // What was sent on a dial-out stream that has broken since: its reconnection is due, and was told.
    if (!ok && m_Core.dialoutConfig.dialoutActive && !m_DialoutConnected) return;

    m_Core.timers.Stop(kRefreshTimer);
    Log(LogModule::Sip, "REGISTRATION STATUS\n\tUnregistering=%s\n\tcode=%d\n\tExpires = %s",
        m_Core.signingOut ? "true" : "false", code, transaction.RegisterExpires());
    if (code == result_code::kUnregistered) return;

    // Peers stay reachable whatever the server says.
    const bool needsServer = !m_Core.config.p2pMode;
    if (!ok && needsServer) {
        m_Core.Report(&StackCallback::OnRegistrationStatus, code);
        return m_Core.Halt();
    }
    if (!ok) {
        if (m_Registered) Fail(code, transaction.RetryAfter());
        return;
    }

    if (m_Registered || needsServer) m_Core.Report(&StackCallback::OnRegistrationStatus, code);
    m_Failures = 0;
    m_Bound = true;
    ScheduleRefresh(transaction.RegisterExpires());
    if (m_Registered) return OnRegistered(transaction);
    m_Registered = needsServer;
    if (m_Core.config.transport == SipTransportKind::Udp) KeepNatOpen();
}

void Registration::ScheduleRefresh(const std::string& grantedExpiry) {
    int32_t& interval = m_Core.config.reregisterInterval;
    if (!grantedExpiry.empty() && HasNoLetters(grantedExpiry)) interval = std::max(ToInt(grantedExpiry), 2) - 1;
    // The second less than granted is the server's clock, which began before our 200 came.
    m_BindingEnds = Clock::now() + std::chrono::seconds(interval);
    Log(LogModule::Sip, "REGISTRATION Timer = %d", RefreshPeriod(interval).count());
    m_Core.timers.Repeat(kRefreshTimer, RefreshPeriod(interval), [this] {
        const auto isRegistering = [](const Transaction& open) {
            return open.Method() == SipMethod::Register && !open.IsCompleted();
        };
        if (!m_Core.transactions.FindIf(isRegistering)) Register();
    });
}

/// Tells the engine, and tries again later while the dial-out account is in use.
void Registration::Fail(int code, std::optional<std::chrono::seconds> retryAfter) {
    m_Core.Report(&StackCallback::OnRegistrationStatus, code);
    if (!m_Core.dialoutConfig.dialoutActive || m_Core.signingOut) return;
    const Clock::duration delay = NextTry(code, retryAfter);
    Log(LogModule::Sip, "REGISTRATION Retry = %d",
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()));
    m_Core.timers.Restart(kRefreshTimer, delay, [this] { TryAgain(); });
}

/// While the binding holds, a failure that says nothing of the account is tried again in half the time that the
/// binding has left, and no sooner than a few seconds, so that a refresh refused for a moment lands before the binding
/// ends and a server that keeps failing hears from us a few times at most. Otherwise, and once it is too late for
/// that, later and later. Never sooner than the server asked (RFC 3261 20.33, 21.5.4), within the longest wait.
Clock::duration Registration::NextTry(int code, std::optional<std::chrono::seconds> retryAfter) {
    const Clock::duration asked = std::min<Clock::duration>(retryAfter.value_or(0s), kLongestRetry);
    const Clock::duration left = m_BindingEnds - Clock::now();
    const Clock::duration soon = std::max<Clock::duration>({kSoonestRetry, left / 2, asked});
    if (SaysNothingOfTheAccount(code) && soon < left) return soon;
    return std::max(RetryDelay(m_Failures++), asked);
}

void Registration::TryAgain() {
    if (m_DialoutConnected) return Register();
    m_Core.transport.OpenDialout(m_Core.dialoutConfig, m_DialoutServer);
    AwaitConnection();
}

void Registration::OnRegistered(const NonInviteClientTransaction& transaction) {
    SipStackConfig& account = m_Core.dialoutConfig;
    if (const auto& answer = transaction.GetOcsRegistration()) {
        TakeOcsValues(*answer, account);
        m_Contacts.Fetch();
    }
    if (account.serverKind.empty() || IsIms(account)) {
        m_Subscriptions.SubscribeOwnWatchers();
        m_Publication.Publish();
    }
}

void Registration::ScheduleAlternateLogin() {
    m_Core.timers.Start("ALTERNATELOGIN", kAlternateLoginDelay, [this] { m_Core.Report(&StackCallback::OnLoggedOut); });
}

void Registration::SignOut() {
    if (m_DialoutConnected) Unregister();
    m_Core.timers.Start("P2P_SHUTDOWN", kSignOutDelay, [this] { m_Core.Finish(m_DoneReason); });
}

void Registration::StartLogout(DoneReason reason) {
    m_DoneReason = reason;
    m_Subscriptions.EndBuddySubscriptions();
    if (!m_Registered) return;

    m_Core.signingOut = true;
    m_Core.timers.Stop(kRefreshTimer);
    m_Publication.Withdraw();
    m_Subscriptions.UnsubscribeOwnWatchers();
    // A binding to end: the dial-out account's, unless its stream is down, or one that the main account made.
    if (m_DialoutConnected || (m_Bound && !m_Core.dialoutConfig.dialoutActive)) Unregister();
    AwaitPendingRequests();
    m_Core.timers.Start("MASTER.SHUTDOWN", kLongestLogout, [this] { m_Core.Finish(m_DoneReason); });
}

void Registration::AwaitPendingRequests() {
    m_Core.timers.Start("SHUTDOWN", kLogoutCheckInterval, [this] {
        // What a server is still to answer; a buddy who has gone would hold the sign-out up until the longest wait.
        const auto isPending = [this](const Transaction& open) {
            return !open.IsCompleted() &&
                   (!m_Core.transport.Sbc() || PathOf(open.Message().Config()) == SipPath::Dialout);
        };
        const bool transactions = m_Core.transactions.FindIf(isPending);
        const size_t subscriptions = m_Subscriptions.CountPending();
        Log(LogModule::Sip, "%d -- Subscriptions Pending", subscriptions);
        transactions || subscriptions > 0 ? AwaitPendingRequests() : m_Core.Finish(m_DoneReason);
    });
}

}  // namespace ilumerio::sip_stack
