#pragma once

#include <string>

#include "model/SipStackConfig.h"
#include "settings/MasterConfig.h"

namespace ilumerio {

/// The account at a SIP provider through which telephones are called.
struct PstnAccount {
    std::string userName;
    std::string password;
    std::string callerId;
    std::string domain;
    std::string proxyAddress;
    int32_t proxyPort = 5060;
    int32_t expiration = 3600;
    std::string transport;   ///< "TCP", "TLS" or anything else for UDP.
    std::string serverKind;  ///< "OCS", "VCS", "IMS" or anything else for a plain server.
    std::string imsUserIdentity;
    std::string imsSecondIdentity;
    bool presenceAllowed = false;
};

struct FtpDetails {
    std::string server;
    std::string port;
    std::string directory;
    std::string userName;
    std::string password;
};

/// The network adapter that was chosen at sign-in.
struct LocalAdapter {
    std::string address;
    std::string macAddress;
};

/// The peer-to-peer account, which never registers.
SipStackConfig MainAccountConfig(const MasterConfigSipSettings& sip, const LocalAdapter& adapter);

/// All but the proxy's address and the local port, which the caller finds out.
SipStackConfig DialoutConfig(const PstnAccount& account, const LocalAdapter& adapter);

}  // namespace ilumerio
