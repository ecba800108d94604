#pragma once

#include <mutex>
#include <utility>

namespace ilumerio {

/// A value that any thread may copy or change, behind a leaf lock of its own.
template <typename Value>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(Value value) : m_Value(std::move(value)) {}

    Value Get() const {
        const std::lock_guard lock(m_Mutex);
        return m_Value;
    }

    void Set(Value value) {
        const std::lock_guard lock(m_Mutex);
        m_Value = std::move(value);
    }

    /// Calls `change(value)` under the lock.
    template <typename Change>
    auto Update(Change change) {
        const std::lock_guard lock(m_Mutex);
        return change(m_Value);
    }

private:
    mutable std::mutex m_Mutex;
    Value m_Value{};
};

}  // namespace ilumerio
