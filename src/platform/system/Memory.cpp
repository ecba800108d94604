#include "platform/system/Memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace ilumerio {

void AdviseLargePages(void* start, size_t size) {
    constexpr uintptr_t kLargePage = 2 << 20;
    const auto from = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kLargePage - 1);
    // Only advice: a kernel without large pages refuses it, and the memory works as before.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace ilumerio
