#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ilumerio {

enum class SipTransportKind { Udp = 0, Tcp = 1, Tls = 2 };

/// The bits of `SipStackConfig::digestMask`, in the order in which the parameters are written.
enum class DigestParameter : uint32_t {
    Username = 1 << 0,
    Realm = 1 << 1,
    Nonce = 1 << 2,
    Uri = 1 << 3,
    Response = 1 << 4,
    Cnonce = 1 << 5,
    Nc = 1 << 6,
    Qop = 1 << 7,
    Algorithm = 1 << 8,
    Opaque = 1 << 9,
};

struct SipConfigStrings {
    std::string imsIdentity;
    std::string authName;
    std::string password;

    bool operator==(const SipConfigStrings&) const = default;
};

struct SipConfigPresence {
    std::string tupleId;
    std::string deviceId;
    std::string personId;
    std::string publicationTag = "-1";  ///< Sent as SIP-If-Match; "-1" is none.
    int32_t publicationExpiry = 3600;
    std::string presenceText = "Online";

    bool operator==(const SipConfigPresence&) const = default;
};

/// The NTLM session of an "OCS" account.
struct SipConfigOptionStrings {
    bool Valid = false;
    std::string ClientSignKey;
    std::string ServerSignKey;
    std::string ClientSealKey;
    std::string ServerSealKey;

    bool operator==(const SipConfigOptionStrings&) const = default;
};

/// The stack's working values for the server's way of authenticating.
struct SipConfigOptions {
    std::string epid;
    std::string targetName;
    std::string opaque;
    std::string realm;
    std::string version = "3";
    SipConfigOptionStrings ntlm;
    std::string instanceTag;

    bool operator==(const SipConfigOptions&) const = default;
};

/// What an "IMS" registrar answered.
struct SipConfigLists {
    std::string path;
    std::string serviceRoute;
    std::string nextNonce;
    std::vector<std::string> associatedIdentities;

    bool operator==(const SipConfigLists&) const = default;
};

/// One SIP account: the main, peer-to-peer one or the dial-out one. The engine fills it, and the stack keeps its
/// working values in its own copies. Times are in seconds.
struct SipStackConfig {
    std::string proxyAddress;
    int32_t proxyPort = 5060;
    std::string proxyName;           ///< What a TLS server's certificate must name; empty for `proxyAddress`.
    std::string trustedCertificate;  ///< PEM, optional: trusted beside the system's roots.
    std::string domain;
    std::string displayName;
    std::string userName;
    std::string callerId;
    SipConfigStrings credentials;
    std::string serverKind;  ///< "OCS", "VCS", "IMS" or anything else for a plain server.
    bool p2pMode = false;    ///< The main account.
    bool dialoutActive = false;

    SipTransportKind transport = SipTransportKind::Udp;
    std::string localAddress;
    int32_t localPort = 5060;
    std::string endpointId = "000000000000";

    bool registerAtStart = false;
    int32_t reregisterInterval = 3500;
    int32_t expiry = 3600;
    int32_t keepAliveInterval = 10;
    std::string registeredHost;  ///< Of the Contact in the answer to REGISTER.
    int32_t registeredPort = 0;
    SipConfigLists ims;

    int32_t noAnswerTimeout = 30;
    std::string audioCodecs = "PCMU";
    std::string videoCodecs = "H263-1998 MP4V-ES H263";
    bool suppressRinging = true;  ///< The engine, not the stack, answers a plain audio offer with 180.
    bool ackToContact = true;

    bool authenticateOn401 = false;  ///< For INVITE, which always answers a 407.
    bool keepCallIdOnRetry = false;
    bool keepCallIdOnInviteRetry = false;
    bool digestUri = false;  ///< "sip:domain" in place of an empty uri.
    uint32_t digestMask = 1023;
    SipConfigOptions options;
    std::string ocsContact;  ///< Our Contact value, as an "OCS" registrar assigned it.

    SipConfigPresence presence;
    bool presenceEnabled = true;
    bool publicationSettled = false;  ///< A PUBLISH has had a final answer other than 408 and 412.
    bool publicationAccepted = false;

    bool operator==(const SipStackConfig&) const = default;
};

}  // namespace ilumerio
