#include "platform/system/Memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

const size_t kPage = sysconf(_SC_PAGESIZE);

/// Fresh memory, none of it present until it is touched.
struct Mapping {
    explicit Mapping(size_t size) : size(size) {
        start = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~Mapping() { munmap(start, size); }

    std::vector<bool> Present() const {
        std::vector<unsigned char> pages(size / kPage);
        mincore(start, size, pages.data());
        std::vector<bool> present;
        for (unsigned char page : pages)
            present.push_back(page & 1);
        return present;
    }

    char* start;
    size_t size;
};

// The whole pages that hold the range come in, those beside it do not, and what was written there stays, with one
// thread, with several, and with more threads than steps.
TEST(PageFiller, BringsInTheRangesPagesAndLeavesTheirContents) {
    constexpr size_t kMiB = 1 << 20;
    for (const unsigned threads : {1U, 3U, 8U}) {
        Mapping memory(8 * kMiB);
        ASSERT_NE(memory.start, MAP_FAILED);
        madvise(memory.start, memory.size, MADV_NOHUGEPAGE);  // So that a page beside the range stays out.
        const char text[] = "written before";
        std::memcpy(memory.start + kPage + 10, text, sizeof text);  // In the range's first page.

        const size_t from = kPage + 10, to = 6 * kMiB + 100;  // Neither end on a page, steps across both.
        PageFiller filler(memory.start + from, to - from, kMiB + kPage, threads);
        std::vector<bool> expected(memory.size / kPage);
        for (size_t page = from / kPage; page <= to / kPage; ++page)
            expected[page] = true;
        EXPECT_TRUE(test::Eventually([&] { return filler.Covers(memory.start + to); })) << threads;
        EXPECT_EQ(memory.Present(), expected) << threads;
        EXPECT_STREQ(memory.start + kPage + 10, text);
        EXPECT_EQ(memory.start[to - 1], 0);
    }
    EXPECT_FALSE(PageFiller().Covers(nullptr));
}

// A filler that goes stops where its threads are, whatever is left of its range, and nothing more comes in after:
// the range is far larger than its threads could bring in before the stop.
TEST(PageFiller, StopsWhereItIsWhenItGoes) {
    using namespace std::chrono_literals;
    constexpr size_t kMiB = 1 << 20;
    Mapping memory(1024 * kMiB);
    ASSERT_NE(memory.start, MAP_FAILED);
    madvise(memory.start, memory.size, MADV_NOHUGEPAGE);  // Page by page, so that the whole range takes a while.
    std::optional<PageFiller> filler(std::in_place, memory.start, memory.size, 2 * kMiB, 4);
    filler.reset();
    const auto present = std::ranges::count(memory.Present(), true);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(std::ranges::count(memory.Present(), true), present);
    EXPECT_LT(present * kPage, memory.size / 2);
}

}  // namespace
}  // namespace ilumerio
