#include "network/Udp.h"

#include <cerrno>

#include "xUtil/Log.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {
namespace {

constexpr int kBindAttempts = 5;
constexpr uint32_t kBindPauseMs = 100;

}  // namespace

Udp::Udp(std::string localAddress, int localPort) : m_LocalAddress(std::move(localAddress)), m_LocalPort(localPort) {}

Udp::Udp(UdpSocket socket) : m_Socket(std::move(socket)) {}

Udp::~Udp() {
    Close();
}

bool Udp::Open() {
    if (m_Socket || CreateAndBind()) return true;
    Log(LogModule::Udp, "Bind failed");
    return false;
}

bool Udp::CreateAndBind() {
    const auto local = Endpoint::Parse(m_LocalAddress, m_LocalPort);
    if (!local) return false;
    for (int attempt = 1;; ++attempt) {
        m_Socket = UdpSocket::Bind(*local);
        if (m_Socket || errno != EADDRINUSE || attempt == kBindAttempts) return static_cast<bool>(m_Socket);
        // The port's last holder is probably about to let go of it, and nothing announces that.
        SleepMs(kBindPauseMs);
    }
}

void Udp::Close() {
    StopAndWait();
    m_Socket.Close();
}

void Udp::SetKeepAlive(Endpoint destination, bool on) {
    m_KeepAliveDestination = destination;
    SetActive(on);
}

bool Udp::OnTimer() {
    SendText("\r\n", m_KeepAliveDestination);
    return true;
}

}  // namespace ilumerio
