#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

namespace ilumerio {

/// Asks the system to back the whole 2 MiB pages that lie within the `size` bytes at `start` with large pages, so
/// that memory not yet touched there comes in one fault for each 2 MiB instead of one for each 4 KiB. Contents and
/// ownership stay as they are; where the system offers no large pages nothing changes.
void AdviseLargePages(void* start, size_t size);

/// Brings in the pages that lie within the `size` bytes at `start` at once, in one call rather than one fault for
/// each page as they are first written. Contents stay as they are.
void FaultInPages(void* start, size_t size);

/// Brings in the pages of a range on a thread of its own, `step` bytes at a time from its start, so that whoever writes
/// there after it finds them present and the kernel's zeroing of fresh memory runs beside the writing. It ends at the
/// end of the range, or when it is destroyed or replaced, which waits for the step in hand: the memory must outlive it.
class PageFiller {
public:
    PageFiller() = default;
    PageFiller(void* start, size_t size, size_t step);
    ~PageFiller();
    PageFiller(PageFiller&&) noexcept = default;
    PageFiller& operator=(PageFiller&&) noexcept = default;

    /// Whether the pages up to `end` have come in: a writer that has overtaken the filler, as on a busy machine, is
    /// better off bringing in its own.
    bool Covers(const void* end) const {
        return m_Reached && reinterpret_cast<uintptr_t>(end) <= m_Reached->load(std::memory_order_relaxed);
    }

private:
    // In this order: a replaced filler's thread has ended before its count goes.
    std::jthread m_Thread;
    std::unique_ptr<std::atomic<uintptr_t>> m_Reached;
};

}  // namespace ilumerio
