#include "platform/system/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace ilumerio {
namespace {

uintptr_t PageSize() {
    static const auto size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

/// Brings in the pages of whole pages from `from` to `to` that are not present yet. Memory that the allocator hands
/// out again is mostly present already, and asking the kernel to bring in a present page costs more than writing it:
/// a look at which pages are present costs a small part of that.
void BringInAbsent(uintptr_t from, uintptr_t to) {
    constexpr size_t kPagesALook = 512;
    const uintptr_t kPage = PageSize();
    std::array<unsigned char, kPagesALook> present;
    for (uintptr_t at = from; at < to;) {
        const uintptr_t end = std::min(to, at + kPagesALook * kPage);
        const size_t pages = (end - at) / kPage;
        size_t first = 0;
        size_t last = pages;
        if (mincore(reinterpret_cast<void*>(at), end - at, present.data()) == 0) {
            while (first < pages && (present[first] & 1))
                ++first;
            while (last > first && (present[last - 1] & 1))
                --last;
        }
        // Only a shortcut: a kernel that cannot do it leaves the pages to come in as they are written.
        if (last > first)
            madvise(reinterpret_cast<void*>(at + first * kPage), (last - first) * kPage, MADV_POPULATE_WRITE);
        at = end;
    }
}

}  // namespace

void AdviseLargePages(void* start, size_t size) {
    constexpr uintptr_t kLargePage = 2 << 20;
    const auto from = (reinterpret_cast<uintptr_t>(start) + kLargePage - 1) & ~(kLargePage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kLargePage - 1);
    // Only advice: a kernel without large pages refuses it, and the memory works as before.
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void FaultInPages(void* start, size_t size) {
    const uintptr_t kPage = PageSize();
    const auto from = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size) & ~(kPage - 1);
    if (to > from) BringInAbsent(from, to);
}

PageFiller::PageFiller(void* start, size_t size, size_t step) {
    const uintptr_t kPage = PageSize();
    // Whole pages, in steps that end on multiples of `step`, so that a step of a large page's size is one such page.
    const auto from = reinterpret_cast<uintptr_t>(start) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size + kPage - 1) & ~(kPage - 1);
    if (to <= from || step == 0) return;
    m_Reached = std::make_unique<std::atomic<uintptr_t>>(from);
    m_Thread = std::jthread([from, to, step, reached = m_Reached.get()](const std::stop_token& stop) {
        for (uintptr_t at = from; at < to && !stop.stop_requested();) {
            const uintptr_t next = std::min(to, (at / step + 1) * step);
            BringInAbsent(at, next);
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
