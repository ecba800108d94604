#pragma once

#include <memory>
#include <mutex>

namespace ilumerio::graph {

/// A shared object that one thread may replace while others use the old one.
template <typename T>
class Replaceable {
public:
    void Set(std::shared_ptr<T> object) {
        const std::lock_guard lock(m_Mutex);
        m_Object.swap(object);
    }

    std::shared_ptr<T> Get() const {
        const std::lock_guard lock(m_Mutex);
        return m_Object;
    }

private:
    mutable std::mutex m_Mutex;
    std::shared_ptr<T> m_Object;
};

}  // namespace ilumerio::graph
