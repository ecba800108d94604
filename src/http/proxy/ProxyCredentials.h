#pragma once

#include <string>

namespace ilumerio {

/// Process-wide, and empty at first. Without a password no proxy challenge is answered.
struct ProxyCredentials {
    std::string user;  ///< May be "name@domain".
    std::string password;
    std::string domain;
};

ProxyCredentials GetProxyCredentials();
void SetProxyCredentials(ProxyCredentials credentials);

/// The two base64 tokens of NTLM version 1.
std::string NtlmNegotiateToken(const ProxyCredentials& credentials);
std::string NtlmAuthenticateToken(const ProxyCredentials& credentials, std::string_view challengeToken);

}  // namespace ilumerio
