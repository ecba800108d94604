#include "xSip/stack/account/Registration.h"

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

}  // namespace

bool Registration::Start(const SipStackConfig& config, UdpSockTimer* udpSocket, SBC* sbc) {
    SipStackConfig& account = m_Core.config = NewAccount(config);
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
    if (!m_Core.signingOut) m_Core.Report(&StackCallback::OnRegistrationStatus, kRegistrationConnectFailed);
}

void Registration::OnSocketError(SocketErrorCode code) {
    if (code == SocketErrorCode::Udp) {
        Log(LogModule::Sip, "Socket Failed. Shutdown sip stack...\n");
        return m_Core.Finish(DoneReason::SocketFailed);
    }
    m_Core.timers.Stop(kConnectTimer);
    Log(LogModule::Sip, "TLS Socket Error: Reconnecting");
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
    m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendRegister(Account(), m_Core.challenges[SipMethod::Register]); });
}

void Registration::Unregister() {
    m_UnregisterAttempts = 1;
    m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendUnregister(Account(), m_Core.challenges[SipMethod::Register]); });
}

void Registration::OnChallenge(const results::Challenge& challenge) {
    int& attempts = challenge.unregistering ? m_UnregisterAttempts : m_RegisterAttempts;
    if (attempts >= (IsOcs(Account()) ? kMaxNtlmAttempts : kMaxDigestAttempts)) {
        if (!challenge.unregistering)
            m_Core.Report(&StackCallback::OnRegistrationStatus, kRegistrationRefusedCredentials);
        return;
    }

    ++attempts;
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) {
        if (challenge.unregistering) return request.SendUnregister(Account(), challenge.challenge, challenge.callId);
        m_Core.challenges[SipMethod::Register] = challenge.challenge;
        request.SendRegister(Account(), challenge.challenge, challenge.callId);
    });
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

    m_Core.timers.Stop(kRefreshTimer);
    Log(LogModule::Sip, "REGISTRATION STATUS\n\tUnregistering=%s\n\tcode=%d\n\tExpires = %s",
        m_Core.signingOut ? "true" : "false", code, transaction.RegisterExpires());
    if (code == result_code::kUnregistered) return;

    // Peers stay reachable whatever the server says.
    const bool needsServer = !m_Core.config.p2pMode;
    if (m_Registered || needsServer) m_Core.Report(&StackCallback::OnRegistrationStatus, code);
    if (!ok) {
        if (needsServer) m_Core.Halt();
        return;
    }

    ScheduleRefresh(transaction.RegisterExpires());
    if (m_Registered) return OnRegistered(transaction);
    m_Registered = needsServer;
    if (m_Core.config.transport == SipTransportKind::Udp) KeepNatOpen();
}

void Registration::ScheduleRefresh(const std::string& grantedExpiry) {
    int32_t& interval = m_Core.config.reregisterInterval;
    if (!grantedExpiry.empty() && HasNoLetters(grantedExpiry)) interval = std::max(ToInt(grantedExpiry), 2) - 1;
    Log(LogModule::Sip, "REGISTRATION Timer = %d", RefreshPeriod(interval).count());
    m_Core.timers.Repeat(kRefreshTimer, RefreshPeriod(interval), [this] {
        const auto isRegistering = [](const Transaction& open) {
            return open.Method() == SipMethod::Register && !open.IsCompleted();
        };
        if (!m_Core.transactions.FindIf(isRegistering)) Register();
    });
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

void Registration::StartLogout() {
    m_DoneReason = DoneReason::LoggedOut;
    m_Subscriptions.EndBuddySubscriptions();
    if (!m_Registered) return;

    m_Core.signingOut = true;
    m_Core.timers.Stop(kRefreshTimer);
    m_Publication.Withdraw();
    m_Subscriptions.UnsubscribeOwnWatchers();
    Unregister();
    AwaitPendingRequests();
    m_Core.timers.Start("MASTER.SHUTDOWN", kLongestLogout, [this] { m_Core.Finish(m_DoneReason); });
}

void Registration::AwaitPendingRequests() {
    m_Core.timers.Start("SHUTDOWN", kLogoutCheckInterval, [this] {
        const bool transactions =
            m_Core.transactions.FindIf([](const Transaction& open) { return !open.IsCompleted(); });
        const size_t subscriptions = m_Subscriptions.CountPending();
        Log(LogModule::Sip, "%d -- Subscriptions Pending", subscriptions);
        transactions || subscriptions > 0 ? AwaitPendingRequests() : m_Core.Finish(m_DoneReason);
    });
}

}  // namespace ilumerio::sip_stack
