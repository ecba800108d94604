#include "xSRTP/SrtpSession.h"

#include <arpa/inet.h>
#include <nss.h>
#include <srtp2/srtp.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "xUtil/ByteReader.h"

namespace ilumerio {
namespace {

constexpr size_t kRtpHeaderSize = 12;
constexpr size_t kSsrcOffset = 8;
constexpr size_t kMaxKeySize = 32;
constexpr uint8_t kKeyIdentifier = 1;
constexpr size_t kMaxSources = 16;

std::mutex g_LibraryMutex;
int g_LibraryUsers = 0;
/// Debian's libsrtp ciphers through NSS: each cipher it makes sets NSS up, and each it frees tears NSS down with the
/// last, so NSS's modules were loaded and unloaded for every self-test of its start and again for a call's first
/// session. In a process with as many libraries as ours each load is milliseconds of symbol look-ups, and the start
/// took 80-100 ms. From the library's first user on we hold NSS up, and its ciphers share it; it stays up when the
/// library is shut down, so that the next start, such as the next sign-in's, does not load its modules again (some
/// 5 ms of the engine thread). Null until then, and while NSS fails; the process's end lets it go.
NSSInitContext* g_Nss = nullptr;

constexpr uint32_t kNssFlags = NSS_INIT_READONLY | NSS_INIT_NOCERTDB | NSS_INIT_NOMODDB | NSS_INIT_FORCEOPEN |
                               NSS_INIT_NOROOTINIT | NSS_INIT_OPTIMIZESPACE;

size_t TagSize(SrtpProfile profile) {
    return profile == SrtpProfile::NullAuth ? 0 : profile == SrtpProfile::Sha1_32 ? 4 : 10;
}

bool HasKeyIdentifier(SrtpProfile profile) {
    return profile == SrtpProfile::Sha1_80 || profile == SrtpProfile::Sha1_32;
}

}  // namespace

SrtpProfile SrtpProfileOfSuite(std::string_view suite) {
    if (suite == "AES_CM_128_HMAC_SHA1_80") return SrtpProfile::Sha1_80;
    if (suite == "ENCRYPTION_HMAC_SHA1_32") return SrtpProfile::Sha1_32;
    return SrtpProfile::Unknown;
}

void SrtpGlobalInit() {
    const std::lock_guard lock(g_LibraryMutex);
    if (g_LibraryUsers++ > 0) return;
    if (!g_Nss) g_Nss = NSS_InitContext("", "", "", "", nullptr, kNssFlags);
    srtp_init();
}

void SrtpGlobalRelease() {
    const std::lock_guard lock(g_LibraryMutex);
    if (g_LibraryUsers == 0 || --g_LibraryUsers > 0) return;
    srtp_shutdown();
}

SrtpSession::SrtpSession(SrtpProfile profile) : m_Profile(profile) {
    SrtpGlobalInit();
}

SrtpSession::~SrtpSession() {
    if (m_Context) srtp_dealloc(m_Context);
    SrtpGlobalRelease();
}

std::unique_ptr<SrtpSession> SrtpSession::CreateOutbound(ByteView key, SrtpProfile profile, uint32_t ssrc) {
    return Create(key, profile, false, ssrc);
}

std::unique_ptr<SrtpSession> SrtpSession::CreateInbound(ByteView key, SrtpProfile profile) {
    return Create(key, profile, true, 0);
}

std::unique_ptr<SrtpSession> SrtpSession::Create(ByteView key, SrtpProfile profile, bool inbound, uint32_t ssrc) {
    if (key.empty()) return nullptr;
    std::array<uint8_t, kMaxKeySize> keyBytes{};
    std::copy_n(key.begin(), std::min(key.size(), keyBytes.size()), keyBytes.begin());

    srtp_policy_t policy{};
    policy.key = keyBytes.data();
    policy.ssrc = {inbound ? ssrc_any_inbound : ssrc_specific, ssrc};
    srtp_crypto_policy_set_rtcp_default(&policy.rtcp);
    if (profile == SrtpProfile::NullAuth) {
        srtp_crypto_policy_set_aes_cm_128_null_auth(&policy.rtp);
    } else if (profile == SrtpProfile::Sha1_32) {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_32(&policy.rtp);
    } else {
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
    }

    auto session = std::make_unique<SrtpSession>(profile);
    if (srtp_create(&session->m_Context, &policy) != srtp_err_status_ok) return nullptr;
    return session;
}

bool SrtpSession::Protect(Bytes& packet) {
    if (packet.size() < kRtpHeaderSize) return false;
    const auto plainSize = static_cast<int>(packet.size());
    int size = plainSize;
    packet.resize(packet.size() + TagSize(m_Profile));
    if (srtp_protect(m_Context, packet.data(), &size) != srtp_err_status_ok) return false;
    if (HasKeyIdentifier(m_Profile)) packet.insert(packet.begin() + plainSize, kKeyIdentifier);
    return true;
}

bool SrtpSession::Unprotect(Bytes& packet) {
    const size_t trailer = TagSize(m_Profile) + (HasKeyIdentifier(m_Profile) ? 1 : 0);
    if (packet.size() < kRtpHeaderSize + trailer) return false;
    if (HasKeyIdentifier(m_Profile)) packet.erase(packet.end() - static_cast<ptrdiff_t>(trailer));

    auto size = static_cast<int>(packet.size());
    if (srtp_unprotect(m_Context, packet.data(), &size) != srtp_err_status_ok) return false;
    packet.resize(static_cast<size_t>(size));
    NoteSource(ByteReader(ByteView(packet).subspan(kSsrcOffset)).U32());
    return true;
}

/// The library keeps state for every source it has accepted, and without a tag it accepts anyone.
void SrtpSession::NoteSource(uint32_t ssrc) {
    std::erase(m_Sources, ssrc);
    m_Sources.push_back(ssrc);
    if (m_Sources.size() > kMaxSources) {
        srtp_remove_stream(m_Context, htonl(m_Sources.front()));
        m_Sources.erase(m_Sources.begin());
    }
}

}  // namespace ilumerio
