#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace ilumerio {

/// Asks the system to back the whole 2 MiB pages that lie within the `size` bytes at `start` with large pages, so
/// that memory not yet touched there comes in one fault for each 2 MiB instead of one for each 4 KiB. Contents and
/// ownership stay as they are; where the system offers no large pages nothing changes.
void AdviseLargePages(void* start, size_t size);

/// Brings in the pages that lie within the `size` bytes at `start` at once, in one call rather than one fault for
/// each page as they are first written. Contents stay as they are.
void FaultInPages(void* start, size_t size);

/// Brings in the pages of a range on threads of its own, `step` bytes at a time from its start, so that whoever writes
/// there after them finds them present and the kernel's zeroing of fresh memory runs beside the writing. Each thread
/// takes the next step that none has taken: where the system must first fetch the memory from elsewhere, as a virtual
/// machine's host that has taken back freed memory, a step takes many times as long, and several threads keep ahead
/// of a writer that one would not. It ends at the end of the range, or when it is destroyed or replaced, which waits
/// for the steps in hand: the memory must outlive it.
class PageFiller {
public:
    PageFiller();
    PageFiller(void* start, size_t size, size_t step, unsigned threads = 1);
    ~PageFiller();
    PageFiller(PageFiller&& other) noexcept;
    PageFiller& operator=(PageFiller&& other) noexcept;

    /// Whether the pages up to `end` have come in: a writer that has overtaken the filler, as on a busy machine, is
    /// better off bringing in its own. For the writer alone, whose `end` only grows.
    bool Covers(const void* end);

private:
    struct Range;

    void Stop();

    // In this order: a replaced filler's threads have ended before their range goes.
    std::vector<std::jthread> m_Threads;
    std::unique_ptr<Range> m_Range;
};

}  // namespace ilumerio
