#pragma once

#include <atomic>
#include <cstdint>

namespace ilumerio {

/// Numbers every request of the process, whatever its dialog, from 1. Any thread may call.
class SequenceCounter {
public:
    static int32_t Next() { return ++s_Value; }
    static int32_t Current() { return s_Value; }

private:
    static inline std::atomic<int32_t> s_Value{0};
};

}  // namespace ilumerio
