#include "platform/system/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

struct PageFiller::Range {
    Range(uintptr_t from, uintptr_t to, size_t step)
        : from(from), to(to), step(step), count((to - from / step * step + step - 1) / step), done(count) {}

    /// Step `index` ends on a multiple of `step`, and the first and last keep within the range.
    uintptr_t Start(size_t index) const { return std::max(from, (from / step + index) * step); }
    uintptr_t End(size_t index) const { return std::min(to, (from / step + index + 1) * step); }

    const uintptr_t from, to;
    const size_t step, count;
    std::atomic<size_t> next = 0;  ///< The first step that no thread has taken.
    std::vector<std::atomic<bool>> done;
    size_t covered = 0;  ///< The writer's: the steps before it are all done.
};

PageFiller::PageFiller(void* start, size_t size, size_t step, unsigned threads) {
    static const auto kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // Whole pages, in steps that end on multiples of `step`, so that a step of a large page's size is one such page.
    const auto from = reinterpret_cast<uintptr_t>(start) & ~(kPage - 1);
    const auto to = (reinterpret_cast<uintptr_t>(start) + size + kPage - 1) & ~(kPage - 1);
    if (to <= from || step == 0) return;
    m_Range = std::make_unique<Range>(from, to, step);
    for (size_t thread = 0; thread < std::clamp<size_t>(threads, 1, m_Range->count); ++thread) {
        m_Threads.emplace_back([range = m_Range.get()](const std::stop_token& stop) {
            for (size_t index; !stop.stop_requested() && (index = range->next++) < range->count;) {
                const uintptr_t at = range->Start(index);
                madvise(reinterpret_cast<void*>(at), range->End(index) - at, MADV_POPULATE_WRITE);
                range->done[index].store(true, std::memory_order_relaxed);
            }
        });
    }
}

PageFiller::PageFiller() = default;
PageFiller::PageFiller(PageFiller&& other) noexcept = default;

PageFiller::~PageFiller() {
    Stop();
}

PageFiller& PageFiller::operator=(PageFiller&& other) noexcept {
    Stop();
    m_Threads = std::move(other.m_Threads);
    m_Range = std::move(other.m_Range);
    return *this;
}

bool PageFiller::Covers(const void* end) {
    if (!m_Range) return false;
    Range& range = *m_Range;
    while (range.covered < range.count && range.done[range.covered].load(std::memory_order_relaxed))
        ++range.covered;
    const uintptr_t reached = range.covered == range.count ? range.to : range.Start(range.covered);
    return reinterpret_cast<uintptr_t>(end) <= reached;
}

void PageFiller::Stop() {
    // All asked first, so that none waits for another's step to end before it hears.
    for (std::jthread& thread : m_Threads)
        thread.request_stop();
    m_Threads.clear();
}

}  // namespace ilumerio
