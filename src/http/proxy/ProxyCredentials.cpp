#include "http/proxy/ProxyCredentials.h"

#include <ntlm.h>

#include <algorithm>
#include <cstring>

#include "xUtil/sync/Guarded.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

Guarded<ProxyCredentials> g_Credentials;

template <typename Message>
std::string NtlmEncodeToken(const Message& message) {
    return Base64Encode({reinterpret_cast<const uint8_t*>(&message), static_cast<size_t>(SmbLength(&message))});
}

tSmbNtlmAuthChallenge NtlmDecodeToken(std::string_view token) {
    const std::string bytes = Base64Decode(token);
    tSmbNtlmAuthChallenge challenge{};
    std::memcpy(&challenge, bytes.data(), std::min(bytes.size(), sizeof challenge));
    return challenge;
}

}  // namespace

ProxyCredentials GetProxyCredentials() {
    return g_Credentials.Get();
}

void SetProxyCredentials(ProxyCredentials credentials) {
    g_Credentials.Set(std::move(credentials));
}

std::string NtlmNegotiateToken(const ProxyCredentials& credentials) {
    tSmbNtlmAuthRequest request{};
    buildSmbNtlmAuthRequest(&request, credentials.user.c_str(), credentials.domain.c_str());
    return NtlmEncodeToken(request);
}

std::string NtlmAuthenticateToken(const ProxyCredentials& credentials, std::string_view challengeToken) {
    tSmbNtlmAuthChallenge challenge = NtlmDecodeToken(challengeToken);
    tSmbNtlmAuthResponse response{};
    buildSmbNtlmAuthResponse(&challenge, &response, credentials.user.c_str(), credentials.password.c_str());
    return NtlmEncodeToken(response);
}

}  // namespace ilumerio
