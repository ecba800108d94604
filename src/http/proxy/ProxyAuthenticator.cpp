#include "http/proxy/ProxyAuthenticator.h"

#include <utility>

#include "platform/system/Random.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// The text after the scheme's name in the last challenge of that scheme.
std::optional<std::string> ScanChallenges(const ResponseHead& head, std::string_view scheme) {
    std::optional<std::string> challenge;
    for (const std::string& value : head.Values("Proxy-Authenticate")) {
        const std::string_view line = Trimmed(value);
        if (StartsWith(line, scheme, true)) challenge = Trimmed(line.substr(scheme.size()));
    }
    return challenge;
}

std::string NewClientNonce() {
    std::array<uint8_t, 16> bytes;
    FillRandom(bytes);
    return HexEncode(bytes);
}

}  // namespace

std::string DigestHA1(const ProxyDigestInput& input) {
    const std::string a1 = Join({input.user, input.realm, input.password}, ":");
    if (!EqualsIgnoreCase(input.algorithm, "md5-sess")) return Md5Hex(a1);
    return Md5Hex(Join({std::string(AsText(MD5::Digest(AsBytes(a1)))), input.nonce, input.clientNonce}, ":"));
}

std::string DigestResponse(const ProxyDigestInput& input) {
    const std::string a2 = input.method + ":" + input.uri + (input.qop == "auth-int" ? ":" + input.entityHash : "");
    const std::string nonces =
        input.qop.empty() ? input.nonce : Join({input.nonce, input.nonceCount, input.clientNonce, input.qop}, ":");
    return Md5Hex(Join({DigestHA1(input), nonces, Md5Hex(a2)}, ":"));
}

std::optional<ProxyAuthenticator::Answer> ProxyAuthenticator::Respond(const ResponseHead& head,
                                                                      const Attempt& attempt) {
    if (!HasPassword()) return std::nullopt;
    if (const auto token = ScanChallenges(head, "NTLM"); std::exchange(m_AwaitingNtlmChallenge, false) && token) {
        return Answer{"Proxy-Authorization: NTLM " + NtlmAuthenticateToken(m_Credentials, *token), true};
    }
    if (ChooseScheme(head, "NTLM")) {
        m_AwaitingNtlmChallenge = true;
        return Answer{"Proxy-Connection: Keep-Alive\r\nProxy-Authorization: NTLM " + NtlmNegotiateToken(m_Credentials)};
    }
    if (const auto challenge = ChooseScheme(head, "Digest")) return Answer{DigestAuthorization(*challenge, attempt)};
    if (ChooseScheme(head, "Basic")) {
        return Answer{"Proxy-Authorization: Basic " + Base64Encode(m_Credentials.user + ":" + m_Credentials.password)};
    }
    return std::nullopt;
}

std::optional<std::string> ProxyAuthenticator::ChooseScheme(const ResponseHead& head, const std::string& scheme) {
    auto challenge = ScanChallenges(head, scheme);
    if (!challenge || !m_Tried.insert(scheme).second) return std::nullopt;
    return challenge;
}

std::string ProxyAuthenticator::DigestAuthorization(const std::string& challenge, const Attempt& attempt) const {
    ProxyDigestInput input{.algorithm = "md5",
                           .user = m_Credentials.user,
                           .password = m_Credentials.password,
                           .nonceCount = "00000001",
                           .clientNonce = NewClientNonce(),
                           .method = attempt.method,
                           .uri = attempt.uri};
    for (const std::string& piece : Split(challenge, ',')) {
        const std::string value = TextBetween(piece, "\"", "\"");
        if (StartsWith(piece, "realm", true)) input.realm = value;
        if (StartsWith(piece, " nonce", true)) input.nonce = value;
        if (StartsWith(piece, " qop", true)) input.qop = value;
    }
    if (input.qop == "auth-int") input.entityHash = Md5Hex(attempt.body);
    return FormatString(
        R"(Proxy-Authorization: Digest username="%s", realm="%s", nonce="%s",uri="%s", response="%s", qop=%s, nc=%s, )"
        R"(cnonce="%s")",
        input.user, input.realm, input.nonce, input.uri, DigestResponse(input), input.qop, input.nonceCount,
        input.clientNonce);
}

}  // namespace ilumerio
