/*
 * One thread polls the registered sockets and hands each datagram to its socket's callback, in
 * rounds: list the descriptors, wait without the lock, then read with it held. Registering and
 * unregistering change the keys under that lock and wake the poller, so that a new round picks up
 * the change.
 */
#include "xAudio/mediapath/stream/IoQueue.h"

#include <algorithm>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// So that a flood on one socket starves no other.
constexpr int kMaxReadsPerRound = 16;

}  // namespace

IoQueue::IoQueue() : m_Buffer(Udp::kMaxDatagram), m_Thread([this] { Run(); }) {}

IoQueue::~IoQueue() {
    {
        const std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Poller.Wake();
    m_Thread.join();
}

void IoQueue::RegisterSocket(const Udp& socket, ReadCallback callback) {
    const std::lock_guard lock(m_Mutex);
    m_Keys.push_back({&socket, std::move(callback)});
    m_Poller.Wake();
}

void IoQueue::UnregisterSockets(std::initializer_list<const Udp*> sockets) {
    std::unique_lock lock(m_Mutex);
    if (std::erase_if(m_Keys, [&](const IoKey& key) { return std::ranges::count(sockets, key.socket) > 0; }) == 0)
        return;
    m_Poller.Wake();
    // No callback runs while this thread has the lock, but the poller may still be waiting on the
    // old descriptors. The round number changes only after that wait has ended.
    m_RoundEnded.wait(lock, [this, round = m_Round] { return m_Round != round; });
}

void IoQueue::Run() {
    SetThisThreadName("Audio network");
    SetThisThreadPriority(ThreadPriority::Highest);
    std::vector<PollItem> items;
    std::unique_lock lock(m_Mutex);
    while (!m_Stopping) {
        items.clear();
        for (const IoKey& key : m_Keys)
            items.push_back({.descriptor = key.socket->GetSocket().Descriptor()});

        lock.unlock();
        m_Poller.Wait(items);
        lock.lock();

        for (const IoKey& key : m_Keys) {
            // Matched by descriptor, as the keys may have changed during the wait; a socket
            // registered meanwhile has no item and is left for the next round.
            const auto item = std::ranges::find(items, key.socket->GetSocket().Descriptor(), &PollItem::descriptor);
            if (item != items.end() && item->readable) Read(key);
        }
        ++m_Round;
        m_RoundEnded.notify_all();
    }
}

void IoQueue::Read(const IoKey& key) {
    for (int i = 0; i < kMaxReadsPerRound; ++i) {
        const ReceivedDatagram datagram = key.socket->RecvFrom(m_Buffer);
        if (!datagram) return;
        key.callback(datagram.bytes, datagram.sender);
    }
}

}  // namespace ilumerio
