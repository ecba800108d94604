#include "platform/system/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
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

PageFiller::PageFiller(void* start, size_t size, size_t step) {
    static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Whole pages, in steps that end on multiples of `step`, so that a step of a large page's size is one such page.
    const auto from = reinterpret_cast<uintptr_t>(start) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size + kPage - 1) & ~(kPage - 1);
    if (to <= from || step == 0) return;
    m_Reached = std::make_unique<std::atomic<uintptr_t>>(from);
    m_Thread = std::jthread([from, to, step, reached = m_Reached.get()](const std::stop_token& stop) {
        for (uintptr_t at = from; at < to && !stop.stop_requested();) {
            const uintptr_t next = std::min(to, (at / step + 1) * step);
            madvise(reinterpret_cast<void*>(at), next - at, MADV_POPULATE_WRITE);
            reached->store(at = next, std::memory_order_relaxed);
        }
    });
}

PageFiller::~PageFiller() {
    // Before the count it writes goes.
    if (m_Thread.joinable()) {
        m_Thread.request_stop();
        m_Thread.join();
    }
}

}  // namespace ilumerio
