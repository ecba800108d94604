#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/Poller.h"
#include "platform/system/Clock.h"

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

/// Called on the thread that waits for the allocator, so it only queues the result.
class PortAllocatorListener {
public:
    virtual ~PortAllocatorListener() = default;

    /// `second` keeps its defaults unless the kind needs two pairs.
    virtual void OnPortsAllocated(const PortRequest& request, const AllocatedPair& first,
                                  const AllocatedPair& second) = 0;
    virtual void OnPortsFailed(const std::string& callId, PortKind kind) = 0;
};

/// What the waiting thread sleeps on between two turns of a `PortAllocator`: the sockets of the reflector exchanges
/// under way, and when the next of them is due to ask again.
struct PortWait {
    uint64_t allocator = 0;
    std::vector<PollItem> sockets;
    std::vector<std::pair<std::string, uint64_t>> requests;  ///< The call and the serial of each socket.
    Clock::time_point deadline = Clock::time_point::max();
};

/// Binds a call's media ports and asks the reflector about them, which can take seconds. Nothing here blocks: one
/// thread, which has other work as well (the engine's), waits for the answers by turns of `Prepare`, a sleep on
/// `PortWait` and `Resume`, and is woken through the poller for each new request. Any thread may call the rest. While
/// that thread handles its other work, an answer waits in its socket and a request due again waits for the next turn.
class PortAllocator {
public:
    PortAllocator(std::string reflectorHost, std::string relayKey, PortAllocatorListener& listener,
                  const Poller& waiter);
    ~PortAllocator();

    /// Binds the first port and sends the first request at once. Reports once, from `Resume`. Replaces an earlier
    /// request of the same call. False after `Shutdown` and for `PortKind::None`.
    bool Allocate(PortRequest request);

    /// Frees the ports of the call's request, so that the call can bind them. No report follows its return. False,
    /// and nothing changes, when a later request of the same call has replaced `request`: its report is out of date.
    bool Remove(const PortRequest& request);

    /// Removes every request and refuses new ones.
    void Shutdown();

    // For the waiting thread.

    /// Where to sleep until the next turn; with no socket and no deadline when nothing is under way.
    PortWait Prepare() const;
    /// After the sleep: reads what came, asks again where an attempt's time is up, moves on to a second pair, and
    /// reports each request that is done.
    void Resume(const PortWait& wait);

private:
    struct Allocation;

    /// Binds the next pair and starts its exchange, or marks the allocation done.
    void Advance(Allocation& allocation) const;

    const std::string m_ReflectorHost;
    const std::string m_RelayKey;
    PortAllocatorListener& m_Listener;
    const Poller& m_Waiter;
    const uint64_t m_Identity;  ///< Tells a `PortWait` of an earlier allocator from one of this.

    /// Also held while a report is delivered, so that none follows `Remove` or `Shutdown`.
    mutable std::mutex m_Mutex;
    bool m_Stopping = false;
    uint64_t m_LastSerial = 0;
    std::map<std::string, std::unique_ptr<Allocation>> m_Allocations;
};

}  // namespace ilumerio
