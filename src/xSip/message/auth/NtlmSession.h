#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "model/SipStackConfig.h"
#include "xUtil/Bytes.h"

namespace ilumerio {

/// Texts are UTF-8; one that is not is taken as Latin-1.
struct NtlmCredentials {
    std::string domain;
    std::string user;
    std::string password;
    std::string workstation;
};

/// What an NTLM answer depends on besides the challenge. Tests supply their own.
struct NtlmEnvironment {
    std::function<void(std::span<uint8_t>)> fillRandom;
    uint64_t now = 0;  ///< UTC, in 100 ns ticks since 1601.

    static NtlmEnvironment System();
};

/// The client's side of one NTLMv2 handshake (MS-NLMP), in datagram mode.
class NtlmSession {
public:
    /// Takes the base64 CHALLENGE. False when it is too short to be one.
    bool SetChallenge(std::string_view challenge);

    /// The base64 AUTHENTICATE. It also derives the keys, if signing was agreed.
    std::string CreateAuthenticateMessage(const NtlmCredentials& credentials,
                                          const NtlmEnvironment& environment = NtlmEnvironment::System());

    const SipConfigOptionStrings& Keys() const { return m_Keys; }

    /// The signature of `text`, as 32 hex digits.
    static std::string Sign(std::string_view text, std::string_view signingKey, std::string_view sealingKey);

private:
    void ReadTargetInfo(ByteView targetInfo);
    void DeriveKeys(ByteView sessionKey);

    uint32_t m_Flags = 0;
    Bytes m_ServerChallenge;
    Bytes m_TargetInfo;
    uint64_t m_Timestamp = 0;
    SipConfigOptionStrings m_Keys;
};

/// The answer to a challenge, with its keys left in `keys`. For an unusable challenge it is empty, and `keys` only
/// become invalid.
std::string NtlmCreateAuthenticate(std::string_view challenge, const NtlmCredentials& credentials,
                                   SipConfigOptionStrings& keys);

}  // namespace ilumerio
