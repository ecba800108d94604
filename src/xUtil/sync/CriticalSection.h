#pragma once

#include <mutex>

namespace ilumerio {

/// A recursive lock, for state whose operations call each other or call out. Leaf state uses `std::mutex`.
class CriticalSection {
public:
    void Enter() { m_Mutex.lock(); }
    void Leave() { m_Mutex.unlock(); }

private:
    std::recursive_mutex m_Mutex;
};

/// Holds a `CriticalSection` to the end of the block.
class [[nodiscard]] AutoLock {
public:
    explicit AutoLock(CriticalSection& section) : m_Section(section) { m_Section.Enter(); }
    ~AutoLock() { m_Section.Leave(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    CriticalSection& m_Section;
};

}  // namespace ilumerio
