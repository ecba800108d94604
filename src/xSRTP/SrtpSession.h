#pragma once

#include <memory>
#include <string_view>

#include "xUtil/Bytes.h"

struct srtp_ctx_t_;

namespace ilumerio {

/// All are AES-128 in counter mode; they differ in the authentication tag. Any other number acts as `Sha1_80`.
enum class SrtpProfile {
    Unknown = 0,
    NullAuth = 1,  ///< No tag: what a call between buddies uses, under its own key.
    Sha1_80 = 2,
    Sha1_32 = 3,
};

/// The profile that an SDP crypto suite names, letter case included.
SrtpProfile SrtpProfileOfSuite(std::string_view suite);

/// The library is set up while it has a user. Every session is one, so these only save repeating the set-up.
/// Any thread may call.
void SrtpGlobalInit();
void SrtpGlobalRelease();

/// One direction of one protected RTP stream, for one thread at a time.
class SrtpSession {
public:
    /// The most that `Protect` adds to a packet.
    static constexpr size_t kMaxOverhead = 11;

    // `key` is the 16-byte master key and then the 14-byte salt; a shorter one is filled with zeros.
    // Null on failure, after which the stream must not be used.
    static std::unique_ptr<SrtpSession> CreateOutbound(ByteView key, SrtpProfile profile, uint32_t ssrc);
    static std::unique_ptr<SrtpSession> CreateInbound(ByteView key, SrtpProfile profile);

    explicit SrtpSession(SrtpProfile profile);  ///< For those two.
    ~SrtpSession();
    SrtpSession(const SrtpSession&) = delete;
    SrtpSession& operator=(const SrtpSession&) = delete;

    /// Turns an RTP packet into what goes on the wire. Under profiles 2 and 3 that is the enciphered packet, the
    /// key identifier 0x01 and the tag. Does not grow a buffer that has `kMaxOverhead` bytes to spare.
    bool Protect(Bytes& packet);

    /// The reverse. False for a packet that is forged, replayed or cut short, which must then be dropped.
    bool Unprotect(Bytes& packet);

    /// False for `NullAuth`, under which anyone can make up packets that pass.
    bool Authenticates() const { return m_Profile != SrtpProfile::NullAuth; }

private:
    static std::unique_ptr<SrtpSession> Create(ByteView key, SrtpProfile profile, bool inbound, uint32_t ssrc);
    void NoteSource(uint32_t ssrc);

    const SrtpProfile m_Profile;
    srtp_ctx_t_* m_Context = nullptr;
    std::vector<uint32_t> m_Sources;  ///< Those heard from, the latest last.
};

}  // namespace ilumerio
