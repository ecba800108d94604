// SBC::Batch: many messages of one thread, sealed a few at a time on a thread of their own.

#include <condition_variable>
#include <deque>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/ThisThread.h"
#include "xSBC/SBC.h"
#include "xUtil/Log.h"

namespace ilumerio {
namespace {

/// The innermost batch open on this thread.
thread_local SBC::Batch* t_Batch = nullptr;

void LogUnsent(const std::exception& error) {
    Log(LogModule::Sbc, "SBC: held messages not sent: %s", error.what());
}

}  // namespace

/// A few held messages, with copies of their texts, which the messages point into.
struct SBC::Batch::Group {
    std::array<std::string, kHeld> texts;
    std::array<Outgoing, kHeld> held{};
    size_t count = 0;

    std::span<const Outgoing> Messages() const { return std::span(held).first(count); }
};

/// The thread that sends a batch's groups, in the order handed to it. It is woken when a few groups wait, not for each:
/// whenever it keeps up with its holder it would otherwise sleep and wake for every group, waiting each time for its
/// turn on a busy machine.
class SBC::Batch::Sealer {
public:
    explicit Sealer(SBC& sbc) : m_Sbc(sbc), m_Thread([this] { Run(); }) {}

    /// Sends what is still queued, then ends the thread.
    ~Sealer() {
        {
            const std::lock_guard lock(m_Mutex);
            m_Ending = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }

    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;

    void Hand(std::unique_ptr<Group> group) {
        bool wake = false;
        {
            const std::lock_guard lock(m_Mutex);
            m_Queue.push_back(std::move(group));
            wake = m_Queue.size() == kGroupsAWake;
        }
        if (wake) m_Changed.notify_all();
    }

    /// An empty group, one already sent when there is one, so that its texts keep their room.
    std::unique_ptr<Group> Spare() {
        const std::lock_guard lock(m_Mutex);
        if (m_Spare.empty()) return std::make_unique<Group>();
        std::unique_ptr<Group> group = std::move(m_Spare.back());
        m_Spare.pop_back();
        return group;
    }

    /// Returns once every group handed over has been sent.
    void Drain() {
        std::unique_lock lock(m_Mutex);
        m_Draining = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Queue.empty() && !m_Sending; });
        m_Draining = false;
    }

private:
    static constexpr size_t kGroupsAWake = 8;

    void Run() {
        SetThisThreadName("SBC sealing");
        std::unique_lock lock(m_Mutex);
        for (;;) {
            m_Changed.wait(lock, [this] {
                return m_Queue.size() >= kGroupsAWake || m_Ending || (m_Draining && !m_Queue.empty());
            });
            if (m_Queue.empty()) return;
            // Once awake, it sends all that is queued, and what comes meanwhile, before it sleeps again.
            m_Sending = true;
            while (!m_Queue.empty()) {
                std::unique_ptr<Group> group = std::move(m_Queue.front());
                m_Queue.pop_front();
                lock.unlock();
                // Nobody is there to catch it: what a lone message's sender would have had thrown at it is logged.
                try {
                    m_Sbc.DeliverEach(group->Messages());
                } catch (const std::exception& error) {
                    LogUnsent(error);
                }
                group->count = 0;
                lock.lock();
                m_Spare.push_back(std::move(group));
            }
            m_Sending = false;
            m_Changed.notify_all();
        }
    }

    SBC& m_Sbc;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::deque<std::unique_ptr<Group>> m_Queue;
    std::vector<std::unique_ptr<Group>> m_Spare;
    bool m_Sending = false;
    bool m_Draining = false;
    bool m_Ending = false;
    /// Last, since it starts at once.
    std::thread m_Thread;
};

SBC::Batch::Batch(SBC& sbc) : m_Sbc(sbc), m_Outer(t_Batch) {
    if (m_Outer) m_Outer->Flush();
    t_Batch = this;
}

SBC::Batch::~Batch() {
    t_Batch = m_Outer;
    // A destructor must not throw, also while the caller's own exception unwinds.
    try {
        Flush();
    } catch (const std::exception& error) {
        LogUnsent(error);
    }
}

SBC::Batch* SBC::Batch::OpenOn(const SBC& sbc) {
    return t_Batch && &t_Batch->m_Sbc == &sbc ? t_Batch : nullptr;
}

void SBC::Batch::Hold(bool noRelayProbe, const std::string& message, UdpSockTimer& socket) {
    if (!m_Group) m_Group = m_Sealer ? m_Sealer->Spare() : std::make_unique<Group>();
    Group& group = *m_Group;
    group.texts[group.count] = message;
    group.held[group.count] = {noRelayProbe, &group.texts[group.count], &socket};
    if (++group.count < kHeld) return;
    if (!m_Sealer) m_Sealer = std::make_unique<Sealer>(m_Sbc);
    m_Sealer->Hand(std::move(m_Group));
}

void SBC::Batch::Flush() {
    if (m_Group && m_Group->count > 0) {
        if (m_Sealer) {
            m_Sealer->Hand(std::move(m_Group));
        } else {
            const std::unique_ptr<Group> group = std::move(m_Group);
            m_Sbc.DeliverEach(group->Messages());
        }
    }
    if (m_Sealer) m_Sealer->Drain();
}

}  // namespace ilumerio
