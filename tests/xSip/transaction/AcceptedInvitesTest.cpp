#include "xSip/transaction/AcceptedInvites.h"

#include <gtest/gtest.h>

#include "tests/xSip/message/Samples.h"

namespace ilumerio {
namespace {

using namespace std::chrono_literals;

/// Every `from` in the text made `to`.
std::string Edited(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Only a true copy is absorbed: a request that differs in any part of what a copy repeats is another one, and still
// rings. Nothing is kept once the time is over.
TEST(AcceptedInvites, AbsorbsOnlyCopiesAndOnlyInTime) {
    AcceptedInvites accepted;
    const std::string invite = sample::Invite();
    accepted.Add(sample::Parsed(invite), Clock::now() + 36s);

    const struct {
        std::string what, from, to;
        bool absorbed;
    } cases[] = {
        {"a copy", "", "", true},
        {"another branch", "branch=b1", "branch=b9", false},
        {"another CSeq", "CSeq: 7", "CSeq: 8", false},
        {"another From tag", "tag=his", "tag=hers", false},
        {"another Call-ID", "Call-ID: call", "Call-ID: other", false},
        {"an ACK", "INVITE", "ACK", false},
    };
    for (const auto& test : cases) {
        const std::string text = test.from.empty() ? invite : Edited(invite, test.from, test.to);
        EXPECT_EQ(accepted.Absorbs(sample::Parsed(text)), test.absorbed) << test.what;
    }

    Clock::Advance(36s);
    EXPECT_FALSE(accepted.Absorbs(sample::Parsed(invite)));
    EXPECT_EQ(accepted.Size(), 0u) << "kept past its time";
}

}  // namespace
}  // namespace ilumerio
