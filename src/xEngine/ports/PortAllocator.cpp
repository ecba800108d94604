/*
 * Runs one small state machine for each call's port request, kept in a map by call id and guarded
 * by one mutex. `Allocate` takes the first step itself; after that the waiting thread drives every
 * request by turns of `Prepare`, a sleep and `Resume`. All progress goes through `Advance`, which
 * stops only at an unfinished query or at the end. A finished request stays in the map, its ports
 * still bound, until it is removed, replaced or shut down.
 */
#include "xEngine/ports/PortAllocator.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>

#include "network/nat/Ports.h"

namespace ilumerio {
namespace {

// Incremented before use, so identities begin at 1 and a default `PortWait`, whose allocator is 0,
// matches no allocator.
std::atomic<uint64_t> g_LastIdentity = 0;

}  // namespace

/// One request: its ports stay bound until it is destroyed.
struct PortAllocator::Allocation {
    Allocation(PortRequest request, const Reflector& reflector)
        : request(std::move(request)), client(reflector), ports{Ports(reflector), Ports(reflector)} {}

    const PortRequest request;
    const ReflectorClient client;
    Ports ports[2];
    AllocatedPair pairs[2];
    int pair = -1;  ///< The one being allocated.
    // Empty before the first bind, after a failed bind and once the allocation is done.
    std::optional<ReflectorQuery> query;
    bool done = false;
    bool reported = false;
};

PortAllocator::PortAllocator(std::string reflectorHost, std::string relayKey, PortAllocatorListener& listener,
                             const Poller& waiter)
    : m_ReflectorHost(std::move(reflectorHost)),
      m_RelayKey(std::move(relayKey)),
      m_Listener(listener),
      m_Waiter(waiter),
      m_Identity(++g_LastIdentity) {}

PortAllocator::~PortAllocator() {
    Shutdown();
}

bool PortAllocator::Allocate(PortRequest request) {
    if (request.kind == PortKind::None) return false;
    std::unique_ptr<Allocation> replaced;  // Freed after the lock is released.
    {
        const std::lock_guard lock(m_Mutex);
        if (m_Stopping) return false;
        // Serials begin at 1, because `Remove` takes 0 to mean any request of the call.
        request.serial = ++m_LastSerial;
        auto allocation = std::make_unique<Allocation>(std::move(request),
                                                       Reflector{.host = m_ReflectorHost, .relayKey = m_RelayKey});
        Advance(*allocation);
        // `std::move` is only a cast here: the pointer is emptied inside `std::exchange`, after
        // the key has been read from it.
        replaced = std::exchange(m_Allocations[allocation->request.callId], std::move(allocation));
    }
    // The thread may be asleep on a `PortWait` that lacks the new socket. A request that is
    // already done needs the wake too, for its report.
    m_Waiter.Wake();
    return true;
}

bool PortAllocator::Remove(const PortRequest& request) {
    std::unique_lock lock(m_Mutex);
    const auto found = m_Allocations.find(request.callId);
    if (found == m_Allocations.end()) return true;
    // A replaced request may have been reported just before it was replaced. A request made without a serial removes
    // whatever the call has.
    if (request.serial != 0 && found->second->request.serial != request.serial) return false;
    // The extracted node is destroyed on return, after the unlock, so the sockets do not close
    // under the lock.
    const auto removed = m_Allocations.extract(found);
    lock.unlock();
    return true;
}

void PortAllocator::Shutdown() {
    std::unique_lock lock(m_Mutex);
    m_Stopping = true;
    const auto allocations = std::exchange(m_Allocations, {});
    lock.unlock();
    m_Waiter.Wake();
}

void PortAllocator::Advance(Allocation& allocation) const {
    // Goes round again at once when a bind has failed, since there is then no answer to wait for.
    while (!allocation.done && !(allocation.query && !allocation.query->Done())) {
        if (allocation.pair >= 0) {
            Ports& ports = allocation.ports[allocation.pair];
            if (allocation.query) ports.Discovered(allocation.query->Mapping());
            // Were the finished query kept and the next bind to fail, the next round would give
            // this pair's mapping to that one.
            allocation.query.reset();
            allocation.pairs[allocation.pair].publicAddress = ports.PublicAddress();
            allocation.pairs[allocation.pair].publicPort = ports.PublicPort();
        }
        const int pairs = NeedsTwoPairs(allocation.request.kind) ? 2 : 1;
        // An audio call goes from -1 to 0 and is done at 1; a video call passes through 0 and 1
        // and is done at 2.
        if (++allocation.pair == pairs) {
            allocation.done = true;
            return;
        }
        Ports& ports = allocation.ports[allocation.pair];
        allocation.pairs[allocation.pair].localPort = ports.Bind(allocation.request.localAddress);
        if (allocation.pairs[allocation.pair].localPort != -1)
            allocation.query.emplace(allocation.client, ports.LatestSocket());
    }
}

PortWait PortAllocator::Prepare() const {
    PortWait wait{.allocator = m_Identity};
    const std::lock_guard lock(m_Mutex);
    for (const auto& [callId, allocation] : m_Allocations) {
        if (allocation->done) {
            // Happens, for one, when no pair could be bound within `Allocate`: the sleep then ends
            // at once and `Resume` reports.
            if (!allocation->reported) wait.deadline = Clock::now();
        } else if (allocation->query) {
            // Sockets and requests grow together, as `Resume` matches them by index.
            wait.sockets.push_back({allocation->query->Descriptor()});
            wait.requests.emplace_back(callId, allocation->request.serial);
            wait.deadline = std::min(wait.deadline, allocation->query->Deadline());
        }
    }
    return wait;
}

void PortAllocator::Resume(const PortWait& wait) {
    const std::lock_guard lock(m_Mutex);
    // Serials start afresh in each allocator, so an old wait could otherwise match a new request
    // with the same call id and serial. Reports below go out in either case.
    if (wait.allocator == m_Identity) {
        const Clock::time_point now = Clock::now();
        for (size_t index = 0; index < wait.requests.size(); ++index) {
            // A socket of a request removed meanwhile may have been closed and its number given to another.
            const auto& [callId, serial] = wait.requests[index];
            const auto found = m_Allocations.find(callId);
            if (found == m_Allocations.end() || found->second->request.serial != serial) continue;
            Allocation& allocation = *found->second;
            const bool readable = wait.sockets[index].readable;
            if (!allocation.query || (!readable && now < allocation.query->Deadline())) continue;
            if (allocation.query->Step(readable)) Advance(allocation);
        }
    }
    for (const auto& [callId, allocation] : m_Allocations) {
        // The flag is touched only once the allocation is done, and is set before the call, so
        // that each request is reported once.
        if (!allocation->done || std::exchange(allocation->reported, true)) continue;
        // The mutex is held and is not recursive: a listener must not call `Allocate`, `Remove` or
        // `Shutdown` from here.
        m_Listener.OnPortsAllocated(allocation->request, allocation->pairs[0], allocation->pairs[1]);
    }
}

}  // namespace ilumerio
