/*
 * Turns the settings of the two kinds of account into configurations for the SIP stack. Both start
 * from the same common part, then add their own identity and keep-alive interval; only the
 * dial-out account brings a password, a transport and a codec.
 */
#include "xEngine/signin/Accounts.h"

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr int kMainKeepAliveSeconds = 8;
constexpr int kDialoutKeepAliveSeconds = 12;

SipStackConfig CommonConfig(const LocalAdapter& adapter, int32_t expiry) {
    SipStackConfig config;
    config.localAddress = adapter.address;
    config.expiry = expiry;
    // Renews after nine tenths of the lifetime: 3600 gives 3600 - 360 = 3240. Below 10 the integer
    // division gives 0, and the interval equals the expiry.
    config.reregisterInterval = expiry - expiry / 10;
    config.authenticateOn401 = true;
    config.keepCallIdOnRetry = true;
    config.keepCallIdOnInviteRetry = true;
    config.digestUri = true;
    return config;
}

// Names are compared exactly, so "tcp" in small letters gives UDP.
SipTransportKind TransportOf(const std::string& name) {
    if (name == "TCP") return SipTransportKind::Tcp;
    return name == "TLS" ? SipTransportKind::Tls : SipTransportKind::Udp;
}

std::string VideoCodecOf(const std::string& serverKind) {
    if (serverKind == "OCS") return "H263";
    // "IMS" and plain servers both end up with "H263-1998".
    return serverKind == "VCS" ? "H264" : "H263-1998";
}

}  // namespace

SipStackConfig MainAccountConfig(const MasterConfigSipSettings& sip, const LocalAdapter& adapter) {
    SipStackConfig config = CommonConfig(adapter, ToInt(sip.Expiry));
    config.p2pMode = true;
    config.domain = sip.Domain;
    config.userName = config.callerId = sip.UserName;
    config.keepAliveInterval = kMainKeepAliveSeconds;
    return config;
}

SipStackConfig DialoutConfig(const PstnAccount& account, const LocalAdapter& adapter) {
    const bool ims = account.serverKind == "IMS";
    SipStackConfig config = CommonConfig(adapter, account.expiration);
    config.domain = account.domain;
    config.proxyPort = account.proxyPort;
    // An IMS server gets its user identity as both the user name and the authentication name;
    // others get the plain user name for both.
    config.userName = config.credentials.authName = ims ? account.imsUserIdentity : account.userName;
    config.credentials.password = account.password;
    if (ims) config.credentials.imsIdentity = account.imsSecondIdentity;
    // Falls back to the plain user name on an IMS server too, not to the IMS identity.
    config.callerId = account.callerId.empty() ? account.userName : account.callerId;
    config.keepAliveInterval = kDialoutKeepAliveSeconds;
    config.suppressRinging = false;
    config.transport = TransportOf(account.transport);
    config.endpointId = adapter.macAddress;
    config.serverKind = account.serverKind;
    config.videoCodecs = VideoCodecOf(account.serverKind);
    config.presenceEnabled = account.presenceAllowed;
    return config;
}

}  // namespace ilumerio
