#include "platform/system/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace ilumerio {

void AdviseLargePages(void* start, size_t size) {
    constexpr uintptr_t kLargePage = 2 << 20;
    const auto from = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kLargePage - 1);
    // Only advice: a kernel without large pages refuses it, and the memory works as before.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void FaultInPages(void* start, size_t size) {
    static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kPage - 1);
    // Only a shortcut: a kernel that cannot do it leaves the pages to come in as they are written.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace ilumerio
