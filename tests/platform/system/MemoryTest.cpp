#include "platform/system/Memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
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

// The whole pages that hold the range come in, those beside it do not, and what was written there stays.
TEST(PageFiller, BringsInTheRangesPagesAndLeavesTheirContents) {
    constexpr size_t kMiB = 1 << 20;
    Mapping memory(8 * kMiB);
    ASSERT_NE(memory.start, MAP_FAILED);
    madvise(memory.start, memory.size, MADV_NOHUGEPAGE);  // So that a page beside the range stays out.
    const char text[] = "written before";
    std::memcpy(memory.start + kPage + 10, text, sizeof text);  // In the range's first page.

    const size_t from = kPage + 10, to = 6 * kMiB + 100;  // Neither end on a page, steps across both.
    PageFiller filler(memory.start + from, to - from, 3 * kMiB);
    std::vector<bool> expected(memory.size / kPage);
    for (size_t page = from / kPage; page <= to / kPage; ++page)
        expected[page] = true;
    EXPECT_TRUE(test::Eventually([&] { return filler.Covers(memory.start + to); }));
    EXPECT_EQ(memory.Present(), expected);
    EXPECT_FALSE(PageFiller().Covers(memory.start));
    EXPECT_STREQ(memory.start + kPage + 10, text);
    EXPECT_EQ(memory.start[to - 1], 0);
}

// Pages already present are passed over, and the absent ones around them still come in, whichever end they are at.
TEST(FaultInPages, BringsInTheAbsentPagesBesideThosePresent) {
    constexpr size_t kPages = 1100;  // Beyond what one look at the pages takes in.
    const struct {
        size_t from, to;  // The pages written before.
    } cases[] = {{0, 0}, {0, 3}, {kPages - 3, kPages}, {500, 600}, {0, kPages}, {1, kPages - 1}};
    for (const auto& [from, to] : cases) {
        Mapping memory(kPages * kPage);
        ASSERT_NE(memory.start, MAP_FAILED);
        madvise(memory.start, memory.size, MADV_NOHUGEPAGE);
        for (size_t page = from; page < to; ++page)
            memory.start[page * kPage + 7] = 'x';
        FaultInPages(memory.start + 10, memory.size - 10);  // The first page is not whole, so it stays as it was.
        std::vector<bool> expected(kPages, true);
        expected[0] = from == 0 && to > 0;
        EXPECT_EQ(memory.Present(), expected) << from << ' ' << to;
        for (size_t page = 0; page < kPages; ++page)
            ASSERT_EQ(memory.start[page * kPage + 7], page >= from && page < to ? 'x' : 0) << page;
    }
}

}  // namespace
}  // namespace ilumerio
