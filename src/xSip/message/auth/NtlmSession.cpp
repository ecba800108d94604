#include "xSip/message/auth/NtlmSession.h"

#include <chrono>

#include "platform/system/Random.h"
#include "xSip/message/auth/NtlmCiphers.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr uint32_t kRequestTarget = 0x00000004;
constexpr uint32_t kNegotiateSign = 0x00000010;
constexpr uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr uint32_t kNegotiateVersion = 0x02000000;
constexpr uint32_t kNegotiate128 = 0x20000000;
constexpr uint32_t kKeyExchange = 0x40000000;
constexpr uint32_t kNegotiate56 = 0x80000000;

/// The flags that we accept: those above, and UNICODE, DATAGRAM, NTLM, ALWAYS_SIGN, IDENTIFY and TARGET_INFO.
constexpr uint32_t kNtlmFlagMask = 0xE2988255;

enum class AvId : uint16_t { EndOfList = 0, Timestamp = 7 };

constexpr size_t kFlagsOffset = 20;
constexpr size_t kChallengeSize = 8;
constexpr size_t kKeySize = 16;

/// The NT response adds 48 bytes to it, and its length must fit 16 bits.
constexpr size_t kLargestTargetInfo = 0xFFFF - 48;

Bytes Utf16(std::string_view text) {
    const bool utf8 = KeepValidUtf8(text, "\t") == text;
    ByteWriter units;
    for (ByteReader reader(AsBytes(text)); reader.Remaining() > 0;) {
        uint32_t code = reader.U8();
        const int length = utf8 ? std::countl_one(static_cast<uint8_t>(code)) : 0;
        if (length > 0) code &= 0x7Fu >> length;
        for (int i = 1; i < length; ++i)
            code = code << 6 | (reader.U8() & 0x3F);
        if (code > 0xFFFF) {
            units.U16Le(static_cast<uint16_t>(0xD800 | (code - 0x10000) >> 10));
            code = 0xDC00 | (code & 0x3FF);
        }
        units.U16Le(static_cast<uint16_t>(code));
    }
    return units.Take();
}

Bytes Concatenate(ByteView first, ByteView second) {
    return ByteWriter().Append(first).Append(second).Take();
}

Bytes RandomBytes(const NtlmEnvironment& environment, size_t count) {
    Bytes bytes(count);
    environment.fillRandom(bytes);
    return bytes;
}

std::string DeriveKey(ByteView key, std::string_view purpose) {
    ByteWriter input;
    input.Append(key).Append("session key to ").Append(purpose).Append(" key magic constant").U8(0);
    return std::string(AsText(MD5::Digest(input.View())));
}

struct AuthenticateMessage {
    Bytes domain, user, workstation, lmResponse, ntResponse, encryptedKey;
    uint32_t flags = 0;

    Bytes Encode() const {
        constexpr uint32_t kMessageType = 3;
        constexpr size_t kHeaderSize = 72;

        // The header lists the two responses first, but the payload has them after the names.
        ByteWriter payload;
        const auto place = [&payload](const Bytes& field) {
            const auto size = static_cast<uint16_t>(field.size());
            const auto offset = static_cast<uint32_t>(kHeaderSize + payload.Size());
            payload.Append(field);
            return ByteWriter().U16Le(size).U16Le(size).U32Le(offset).Take();
        };
        ByteWriter names;
        for (const Bytes* name : {&domain, &user, &workstation})
            names.Append(place(*name));

        ByteWriter message;
        message.Append("NTLMSSP").U8(0).U32Le(kMessageType);
        message.Append(place(lmResponse));
        message.Append(place(ntResponse));
        message.Append(names.View()).Append(place(encryptedKey)).U32Le(flags);
        if (flags & kNegotiateVersion) message.U8(5).U8(1).U16Le(2600).Fill(3).U8(15);  // 5.1.2600, revision 15.
        return message.Fill(kHeaderSize - message.Size()).Append(payload.View()).Take();
    }
};

}  // namespace

NtlmEnvironment NtlmEnvironment::System() {
    using namespace std::chrono;
    using Ticks = duration<uint64_t, std::ratio<1, 10'000'000>>;
    constexpr sys_days kEpoch = 1601y / January / 1;
    const auto now = time_point_cast<microseconds>(system_clock::now());
    return {FillRandom, duration_cast<Ticks>(now - kEpoch).count()};
}

bool NtlmSession::SetChallenge(std::string_view challenge) {
    const std::string decoded = Base64Decode(challenge);
    ByteReader reader(AsBytes(decoded));
    reader.Skip(kFlagsOffset);
    m_Flags = (reader.U32Le() & kNtlmFlagMask) | kRequestTarget;
    if (m_Flags & kNegotiate128) m_Flags &= ~kNegotiate56;
    m_ServerChallenge = ToBytes(reader.Take(kChallengeSize));
    if (!reader.Ok()) return false;

    reader.Skip(8);  // Reserved.
    const uint16_t size = reader.U16Le();
    reader.Skip(2);  // The size again.
    const uint32_t offset = reader.U32Le();
    if (offset != 0 && size <= kLargestTargetInfo) {
        ByteReader message(AsBytes(decoded));
        message.Skip(offset);
        ReadTargetInfo(message.Take(size));
    }
    return true;
}

void NtlmSession::ReadTargetInfo(ByteView targetInfo) {
    for (ByteReader pairs(targetInfo);;) {
        const auto id = static_cast<AvId>(pairs.U16Le());
        const ByteView value = pairs.Take(pairs.U16Le());
        if (!pairs.Ok()) return;
        if (id == AvId::Timestamp) m_Timestamp = ByteReader(value).U64Le();
        if (id == AvId::EndOfList) break;
    }
    m_TargetInfo = ToBytes(targetInfo);
}

std::string NtlmSession::CreateAuthenticateMessage(const NtlmCredentials& credentials,
                                                   const NtlmEnvironment& environment) {
    const Bytes clientChallenge = RandomBytes(environment, kChallengeSize);
    const auto responseKey = HmacMd5::Compute(MD4Digest::Digest(Utf16(credentials.password)),
                                              Concatenate(Utf16(ToUpper(credentials.user)), Utf16(credentials.domain)));
    const auto respond = [&](ByteView own) {
        return Concatenate(HmacMd5::Compute(responseKey, Concatenate(m_ServerChallenge, own)), own);
    };

    ByteWriter blob;
    blob.U8(1).U8(1).Fill(6).U64Le(m_Timestamp != 0 ? m_Timestamp : environment.now);
    blob.Append(clientChallenge).Fill(4).Append(m_TargetInfo).Fill(4);

    AuthenticateMessage message{.domain = Utf16(credentials.domain),
                                .user = Utf16(credentials.user),
                                .workstation = Utf16(credentials.workstation),
                                .lmResponse = respond(clientChallenge),
                                .ntResponse = respond(blob.View()),
                                .flags = m_Flags};

    const auto baseKey = HmacMd5::Compute(responseKey, ByteView(message.ntResponse).first(kKeySize));
    const Bytes sessionKey = m_Flags & kKeyExchange ? RandomBytes(environment, kKeySize) : ToBytes(baseKey);
    if (m_Flags & kKeyExchange) message.encryptedKey = Rc4Transform(baseKey, sessionKey);
    if (m_Flags & kNegotiateSign) DeriveKeys(sessionKey);
    m_Keys.Valid = true;
    return Base64Encode(message.Encode());
}

void NtlmSession::DeriveKeys(ByteView sessionKey) {
    m_Keys.ClientSignKey = DeriveKey(sessionKey, "client-to-server signing");
    m_Keys.ServerSignKey = DeriveKey(sessionKey, "server-to-client signing");
    if (m_Flags & kExtendedSessionSecurity) {
        const ByteView weakened = sessionKey.first(m_Flags & kNegotiate128 ? kKeySize : m_Flags & kNegotiate56 ? 7 : 5);
        m_Keys.ClientSealKey = DeriveKey(weakened, "client-to-server sealing");
        m_Keys.ServerSealKey = DeriveKey(weakened, "server-to-client sealing");
    } else {
        m_Keys.ClientSealKey = m_Keys.ServerSealKey = AsText(sessionKey);
    }
}

std::string NtlmSession::Sign(std::string_view text, std::string_view signingKey, std::string_view sealingKey) {
    constexpr uint32_t kSignatureVersion = 1;
    constexpr uint32_t kSequenceNumber = 100;  // SIP numbers its messages inside the signed text instead.
    constexpr size_t kChecksumSize = 8;

    const Bytes sequence = ByteWriter().U32Le(kSequenceNumber).Take();
    const auto checksum = HmacMd5::Compute(AsBytes(signingKey), Concatenate(sequence, AsBytes(text)));
    const auto messageKey = MD5::Digest(Concatenate(AsBytes(sealingKey), sequence));
    const Bytes sealed = Rc4Transform(messageKey, ByteView(checksum).first(kChecksumSize));
    return HexEncode(ByteWriter().U32Le(kSignatureVersion).Append(sealed).Append(sequence).View());
}

std::string NtlmCreateAuthenticate(std::string_view challenge, const NtlmCredentials& credentials,
                                   SipConfigOptionStrings& keys) {
    NtlmSession session;
    keys.Valid = false;
    if (!session.SetChallenge(challenge)) return {};
    std::string token = session.CreateAuthenticateMessage(credentials);
    keys = session.Keys();
    return token;
}

}  // namespace ilumerio
