#include "xEngine/ports/PortAllocator.h"

#include <utility>

#include "network/nat/Ports.h"
#include "platform/system/ThisThread.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// Serves one request, and keeps its ports bound until it is destroyed.
class PortAllocationWorker final : public Thread {
public:
    PortAllocationWorker(PortRequest request, const Reflector& reflector, PortAllocatorListener& listener)
        : m_Request(std::move(request)), m_Listener(listener), m_First(reflector), m_Second(reflector) {}

    ~PortAllocationWorker() override {
        Stop();
        Join();
    }

    uint64_t Serial() const { return m_Request.serial; }

private:
    void Run() override {
        SetThisThreadName("Port allocation");
        const AllocatedPair first = Allocate(m_First);
        const AllocatedPair second = NeedsTwoPairs(m_Request.kind) ? Allocate(m_Second) : AllocatedPair{};
        if (!IsStopping()) m_Listener.OnPortsAllocated(m_Request, first, second);
    }

    AllocatedPair Allocate(Ports& ports) const {
        if (IsStopping()) return {};
        const int localPort = ports.Get(m_Request.localAddress, true);
        return {ports.PublicAddress(), localPort, ports.PublicPort()};
    }

    const PortRequest m_Request;
    PortAllocatorListener& m_Listener;
    Ports m_First;
    Ports m_Second;
};

PortAllocator::PortAllocator(std::string reflectorHost, std::string relayKey, PortAllocatorListener& listener)
    : m_ReflectorHost(std::move(reflectorHost)), m_RelayKey(std::move(relayKey)), m_Listener(listener) {}

PortAllocator::~PortAllocator() {
    Shutdown();
}

bool PortAllocator::Allocate(PortRequest request) {
    if (request.kind == PortKind::None) return false;
    std::unique_ptr<PortAllocationWorker> replaced;  // Joined after the lock is released.
    const std::lock_guard lock(m_Mutex);
    if (m_Stopping) return false;
    request.serial = ++m_LastSerial;

    auto& worker = m_Workers[request.callId];
    const Reflector reflector{.host = m_ReflectorHost, .relayKey = m_RelayKey};
    replaced = std::exchange(worker, std::make_unique<PortAllocationWorker>(std::move(request), reflector, m_Listener));
    if (replaced) replaced->Stop();
    worker->Start();
    return true;
}

bool PortAllocator::Remove(const PortRequest& request) {
    std::unique_lock lock(m_Mutex);
    const auto found = m_Workers.find(request.callId);
    if (found == m_Workers.end()) return true;
    // A replaced worker may have reported just before it was stopped. A request made without a serial removes whatever
    // worker the call has.
    if (request.serial != 0 && found->second->Serial() != request.serial) return false;
    const auto removed = m_Workers.extract(found);
    lock.unlock();
    return true;
}

void PortAllocator::Shutdown() {
    std::unique_lock lock(m_Mutex);
    m_Stopping = true;
    const auto workers = std::exchange(m_Workers, {});
    lock.unlock();
    for (const auto& [callId, worker] : workers)
        worker->Stop();
}

}  // namespace ilumerio
