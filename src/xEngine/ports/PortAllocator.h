#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ilumerio {

enum class PortDirection { Offer = 1, Answer = 2 };

enum class PortKind { None = 0, AudioCall = 1, VideoCall = 2, Session = 3, SessionWithVoice = 4, AddedVideo = 5 };

constexpr bool NeedsTwoPairs(PortKind kind) {
    return kind == PortKind::VideoCall || kind == PortKind::SessionWithVoice;
}

struct PortRequest {
    PortDirection direction = PortDirection::Offer;
    PortKind kind = PortKind::None;
    std::string callId;
    std::string localAddress;
    uint64_t serial = 0;  ///< Set by `PortAllocator::Allocate`, to tell a request from the one that replaced it.
};

/// A local RTP port, and where the peer reaches it.
struct AllocatedPair {
    std::string publicAddress;  ///< "0.0.0.0" when the reflector did not answer.
    int32_t localPort = -1;     ///< -1 when nothing could be bound.
    int32_t publicPort = -1;
};

/// Called on a worker's thread, so it only queues the result.
class PortAllocatorListener {
public:
    virtual ~PortAllocatorListener() = default;

    /// `second` keeps its defaults unless the kind needs two pairs.
    virtual void OnPortsAllocated(const PortRequest& request, const AllocatedPair& first,
                                  const AllocatedPair& second) = 0;
    virtual void OnPortsFailed(const std::string& callId, PortKind kind) = 0;
};

class PortAllocationWorker;

/// Binds a call's media ports and asks the reflector about them, which can take seconds, on a thread for each
/// request. Any thread may call, except the listener.
class PortAllocator {
public:
    PortAllocator(std::string reflectorHost, std::string relayKey, PortAllocatorListener& listener);
    ~PortAllocator();

    /// Reports once. Replaces an earlier request of the same call. False after `Shutdown` and for `PortKind::None`.
    bool Allocate(PortRequest request);

    /// Frees the ports of the call's request, so that the call can bind them. No report follows its return. False,
    /// and nothing changes, when a later request of the same call has replaced `request`: its report is out of date.
    bool Remove(const PortRequest& request);

    /// Removes every request and refuses new ones.
    void Shutdown();

private:
    const std::string m_ReflectorHost;
    const std::string m_RelayKey;
    PortAllocatorListener& m_Listener;

    std::mutex m_Mutex;  ///< Never held while a worker is joined.
    bool m_Stopping = false;
    uint64_t m_LastSerial = 0;
    std::map<std::string, std::unique_ptr<PortAllocationWorker>> m_Workers;
};

}  // namespace ilumerio
