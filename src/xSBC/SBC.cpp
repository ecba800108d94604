#include "xSBC/SBC.h"

#include "xSBC/SbcRecord.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {

SBC::SBC(SbcParams params, bool relayAllowed)
    : m_Params(std::move(params)),
      m_RelayAllowed(relayAllowed),
      m_Reflector(Endpoint::From(m_Params.reflectorAddress, kRelayPort)),
      m_RelayServer(Endpoint::From(m_Params.relayServerAddress, kRelayPort)),
      m_RelayCipher(SbcCipher(m_Params.relayKey)) {}

SBC::~SBC() {
    Log(LogModule::Sbc, "SBC::Destructor.\n");
}

std::string SBC::DeriveKey(std::string_view material) {
    // The hex digits of the digest's first half alone: a list of thousands derives each contact's key.
    constexpr size_t kKeyLength = 16;
    const MD5::Result digest = MD5::Digest(AsBytes(material.empty() ? "0" : material));
    return HexEncode(ByteView(digest).first(kKeyLength / 2));
}

void SBC::SetParams(std::string_view keyMaterial, std::string identity, bool desktop) {
    Log(LogModule::Sbc, "SBC::SetParams identity = %s", identity);
    const std::lock_guard lock(m_Mutex);
    m_Encryption = DeriveKey(keyMaterial);
    m_OwnCipher = SbcCipher(m_Encryption);
    m_Identity = std::move(identity);
    m_Desktop = desktop;
}

void SBC::SetRelay(std::string_view host, int port) {
    const std::lock_guard lock(m_Mutex);
    m_RelayOverride = Endpoint::From(host, port);
}

void SBC::SetRejectionBuilder(RejectionBuilder builder) {
    const std::lock_guard lock(m_Mutex);
    m_BuildRejection = std::move(builder);
}

void SBC::SetInstance(std::string instance) {
    const std::lock_guard lock(m_Mutex);
    m_Instance = std::move(instance);
}

void SBC::SetServiceId(std::string serviceId) {
    const std::lock_guard lock(m_Mutex);
    m_ServiceId = std::move(serviceId);
}

std::string SBC::Encryption() const {
    const std::lock_guard lock(m_Mutex);
    return m_Encryption;
}

std::string SBC::Identity() const {
    const std::lock_guard lock(m_Mutex);
    return m_Identity;
}

std::string SBC::Instance() const {
    const std::lock_guard lock(m_Mutex);
    return m_Instance;
}

std::string SBC::ServiceId() const {
    const std::lock_guard lock(m_Mutex);
    return m_ServiceId;
}

bool SBC::IsDesktop() const {
    const std::lock_guard lock(m_Mutex);
    return m_Desktop;
}

}  // namespace ilumerio
