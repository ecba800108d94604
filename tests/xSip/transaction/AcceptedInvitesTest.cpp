#include "xSip/transaction/AcceptedInvites.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

// Only a true copy is absorbed, and one brought by another path (RFC 3261 8.2.2.2) is told apart: a request that
// differs in any other part of what a copy repeats is another one, and still rings. Nothing is kept once the time is
// over.
TEST(AcceptedInvites, KnowsOnlyCopiesAndOnlyInTime) {
    using enum AcceptedInvites::Copy;
    AcceptedInvites accepted;
    const std::string invite = sample::Invite();
    accepted.Add(sample::Parsed(invite), Clock::now() + 36s);

    using Edits = std::vector<std::pair<std::string, std::string>>;
    const Edits otherPath = {{"branch=b1", "branch=b9"}};
    const struct {
        std::string what;
        Edits edits;
        AcceptedInvites::Copy copy;
    } cases[] = {
        {"a copy", {}, Repeat},
        {"another branch", otherPath, Merged},
        {"another branch in a dialog", {otherPath[0], {"To: <sip:ann@x.org>", "To: <sip:ann@x.org>;tag=t"}}, None},
        {"another CSeq", {{"CSeq: 7", "CSeq: 8"}}, None},
        {"another From tag", {{"tag=his", "tag=hers"}}, None},
        {"another Call-ID", {{"Call-ID: call", "Call-ID: other"}}, None},
        {"an ACK", {{"INVITE", "ACK"}}, None},
        {"an answer", {otherPath[0], {"INVITE sip:ann@10.0.0.5 SIP/2.0", "SIP/2.0 100 Trying"}}, None},
    };
    for (const auto& test : cases) {
        std::string text = invite;
        for (const auto& [from, to] : test.edits)
            text = Edited(text, from, to);
        EXPECT_EQ(accepted.CopyOf(sample::Parsed(text)), test.copy) << test.what;
    }

    Clock::Advance(36s);
    EXPECT_EQ(accepted.CopyOf(sample::Parsed(invite)), None);
    EXPECT_EQ(accepted.Size(), 0u) << "kept past its time";
}

}  // namespace
}  // namespace ilumerio
