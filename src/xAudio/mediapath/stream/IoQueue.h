#pragma once

#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "network/Udp.h"
#include "platform/net/Poller.h"

namespace ilumerio {

/// The one thread that reads the sockets of all calls.
class IoQueue {
public:
    /// Runs on that thread, and may change the datagram.
    using ReadCallback = std::function<void(std::span<uint8_t> datagram, Endpoint source)>;

    IoQueue();
    ~IoQueue();

    // Any other thread may call these, with no lock held that a callback takes.
    void RegisterSocket(const Udp& socket, ReadCallback callback);

    /// Afterwards their callbacks have ended and the thread has let go of them, so closing them frees their ports. It
    /// waits for one turn of the thread, however many they are.
    void UnregisterSockets(std::initializer_list<const Udp*> sockets);

private:
    struct IoKey {
        const Udp* socket;
        ReadCallback callback;
    };

    void Run();
    void Read(const IoKey& key);

    std::mutex m_Mutex;  ///< Held except while waiting.
    std::condition_variable m_RoundEnded;
    uint64_t m_Round = 0;
    bool m_Stopping = false;
    std::vector<IoKey> m_Keys;
    Bytes m_Buffer;
    Poller m_Poller;
    std::thread m_Thread;
};

}  // namespace ilumerio
