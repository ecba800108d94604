#include "network/nat/RawUdpSender.h"

#include "xUtil/Bytes.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kPeriod{2};

}  // namespace

RawUdpSender::RawUdpSender(const UdpSocket& source, Endpoint destination)
    : m_Socket(source.Duplicate()), m_Destination(destination) {}

RawUdpSender::~RawUdpSender() {
    StopAndWait();
}

bool RawUdpSender::Start() {
    SetDelay(kPeriod);
    SetActive(true);
    return true;
}

bool RawUdpSender::OnTimer() {
    m_Socket.SendTo(AsBytes(kPayload), m_Destination);
    return true;
}

}  // namespace ilumerio
