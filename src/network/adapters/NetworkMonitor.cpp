#include "network/adapters/NetworkMonitor.h"

#include <algorithm>

#include "platform/net/Endpoint.h"

namespace ilumerio {
namespace {

constexpr std::chrono::milliseconds kCheckDelay{750};
constexpr std::chrono::seconds kGraceTime{20};

}  // namespace

NetworkMonitor::~NetworkMonitor() {
    StopAndWait();
}

bool NetworkMonitor::SelectAdapter(std::string& address, std::string& mac) {
    if (!Select()) return false;
    address = FormatIPv4(m_Adapter.address);
    mac = m_Adapter.mac;
    return true;
}

std::string NetworkMonitor::Address() const {
    return FormatIPv4(m_Adapter.address);
}

bool NetworkMonitor::Select() {
    std::vector<AdapterRecord> adapters = ListAdapters();
    std::erase_if(adapters, [](const AdapterRecord& adapter) { return !adapter.IsUsable(); });
    if (adapters.empty()) return false;
    const auto physical = std::ranges::find(adapters, false, &AdapterRecord::isVirtual);
    m_Adapter = m_PreferPhysical && physical != adapters.end() ? *physical : adapters.front();
    return true;
}

bool NetworkMonitor::IsAdapterUp() const {
    // Every socket is bound to the address, so an adapter that has lost it is as good as down.
    return std::ranges::any_of(ListAdapters(), [this](const AdapterRecord& adapter) {
        return adapter.IsUsable() && adapter.name == m_Adapter.name && adapter.address == m_Adapter.address;
    });
}

NetworkStatus NetworkMonitor::CheckNetwork() {
    m_Status = Examine();
    if (m_Status != NetworkStatus::Down) m_DownSince.reset();
    return m_Status;
}

NetworkStatus NetworkMonitor::Examine() {
    if (m_Status != NetworkStatus::Down && IsAdapterUp()) return NetworkStatus::Unchanged;
    if (Select()) return NetworkStatus::Changed;
    if (!m_DownSince) m_DownSince = Clock::now();
    return Clock::now() - *m_DownSince > kGraceTime ? NetworkStatus::Lost : NetworkStatus::Down;
}

bool NetworkMonitor::Start(NetworkChangeListener* listener) {
    const AutoLock lock(m_ListenerLock);
    m_Listener = listener;
    SetDelay(kCheckDelay);
    SetPeriodic(false);
    SetActive(true);
    return true;
}

void NetworkMonitor::Stop() {
    const AutoLock lock(m_ListenerLock);
    m_Listener = nullptr;
    SetActive(false);
}

bool NetworkMonitor::OnTimer() {
    const AutoLock lock(m_ListenerLock);
    if (m_Listener) m_Listener->OnNetworkChanged();
    return true;
}

}  // namespace ilumerio
