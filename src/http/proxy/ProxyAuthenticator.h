#pragma once

#include <optional>
#include <set>
#include <string>

#include "http/ResponseParser.h"
#include "http/proxy/ProxyCredentials.h"

namespace ilumerio {

/// The inputs of an RFC 2617 answer.
struct ProxyDigestInput {
    std::string algorithm, user, realm, password, nonce, nonceCount, clientNonce, qop, method, uri, entityHash;
};

std::string DigestHA1(const ProxyDigestInput& input);
std::string DigestResponse(const ProxyDigestInput& input);

/// Answers the proxy's challenges to one request. It tries each offered scheme once: NTLM, Digest, then Basic.
class ProxyAuthenticator {
public:
    /// What the proxy refused.
    struct Attempt {
        std::string method;
        std::string uri;
        std::string_view body;
    };

    struct Answer {
        std::string header;           ///< Without a final line end.
        bool sameConnection = false;  ///< NTLM's second step is only valid where the challenge came.
    };

    explicit ProxyAuthenticator(ProxyCredentials credentials) : m_Credentials(std::move(credentials)) {}

    /// Empty when the 407 with this head is final.
    std::optional<Answer> Respond(const ResponseHead& head, const Attempt& attempt);

    bool HasPassword() const { return !m_Credentials.password.empty(); }
    bool HasAnswered() const { return !m_Tried.empty(); }

private:
    /// The text after the scheme's name, when it is offered and this is its first turn.
    std::optional<std::string> ChooseScheme(const ResponseHead& head, const std::string& scheme);
    std::string DigestAuthorization(const std::string& challenge, const Attempt& attempt) const;

    const ProxyCredentials m_Credentials;
    std::set<std::string> m_Tried;
    bool m_AwaitingNtlmChallenge = false;
};

}  // namespace ilumerio
