#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ilumerio {

/// A stop flag that any thread may raise and that is never lowered.
class Stoppable {
public:
    virtual ~Stoppable() = default;

    /// Override it where the thread must also be woken.
    virtual void Stop() { m_Stopping = true; }
    bool IsStopping() const { return m_Stopping; }

private:
    std::atomic<bool> m_Stopping = false;
};

/// A worker whose `Run` loops until `IsStopping`. A subclass calls `Stop` and `Join` in its own destructor,
/// before its members go away.
class Thread : public Stoppable {
public:
    /// `Spare` runs on a thread kept from an ended worker when one is free, which starts at once where a new thread
    /// may wait milliseconds for the scheduler. Its worker leaves no name, priority or thread-local state behind that
    /// another worker would mind. The thread reports the worker's end to the object, so the object must be joined
    /// before it goes: it may not be destroyed from inside `Run`.
    enum class Kind { Own, Spare };

    /// With `autoDelete` the object lives on the heap and belongs to its own thread from `Start` on.
    explicit Thread(bool autoDelete = false) : m_AutoDelete(autoDelete) {}
    explicit Thread(Kind kind) : m_AutoDelete(false), m_Kind(kind) {}

    /// Neither stops nor joins: a thread of its own that still runs is detached.
    ~Thread() override;

    /// Once per object.
    void Start();

    /// Returns when the thread has ended, or for `Spare` when the worker has; at once when it was never started or
    /// when the thread itself calls.
    void Join();

    bool IsCurrentThread() const { return m_Id == std::this_thread::get_id(); }

protected:
    virtual void Run() = 0;

    // For the thread itself to call. Best effort.
    static void SetPriorityNormal();
    static void SetPriorityHighest();
    static void SetPriorityTimeCritical();

private:
    void StartSpare();
    void EndSpare();
    void StartRoutine();

    const bool m_AutoDelete;
    const Kind m_Kind = Kind::Own;
    std::mutex m_HandleMutex;
    std::thread m_Handle;
    std::atomic<std::thread::id> m_Id;

    // For a spare thread, which cannot be joined: whether it runs this worker.
    std::condition_variable m_Ended;
    bool m_Running = false;
};

}  // namespace ilumerio
