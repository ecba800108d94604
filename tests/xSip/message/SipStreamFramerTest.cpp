/*
 * Feeds SipStreamFramer a byte stream in pieces and checks which whole messages reach the
 * listener. Sink collects them in order, so one comparison covers their number, bounds and
 * sequence.
 */
#include "xSip/message/SipStreamFramer.h"

#include <gtest/gtest.h>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// Stores copies, as the view passed in need not outlive the call.
struct Sink : DatagramSocketListener {
    void OnDatagram(std::string_view message) override { messages.emplace_back(message); }

    std::vector<std::string> messages;
};

TEST(SipStreamFramer, FindsTheSameMessagesHoweverTheStreamIsCut) {
    // Each message tries one way to find the length: a header that merely ends in the name does
    // not count, case and a space before the colon do not matter, "l" is the short form, and a
    // negative length means no body. The 6 bytes of B's body, "1\r\n\r\n2", hold a blank line that
    // must not end the message.
    const std::vector<std::string> messages = {
        "A\r\nX-Content-Length: 9\r\n\r\n",
        "B\r\ncontent-length : 6\r\n\r\n1\r\n\r\n2",
        "C\r\nl:1\r\n\r\nx",
        "D\r\nContent-Length: -4\r\n\r\n",
    };
    // The leading line break is skipped. E has 3 of its 5 body bytes, so it must never be
    // delivered.
    const std::string stream = "\r\n" + Join(messages, "") + "E\r\nContent-Length: 5\r\n\r\n123";
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        Sink sink;
        SipStreamFramer framer(&sink);
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(framer.AddData(std::string_view(stream).substr(at, piece)));
        EXPECT_EQ(sink.messages, messages) << "in pieces of " << piece;
    }
}

TEST(SipStreamFramer, EndsTheStreamAtAMessageThatIsTooLarge) {
    for (const std::string& tooLarge : {std::string("B\r\nContent-Length: 99999999999999\r\n\r\n"),
                                        std::string(SipStreamFramer::kMaxMessageSize + 1, 'x')}) {
        Sink sink;
        SipStreamFramer framer(&sink);
        // A is complete and still delivered, although the same call returns false for what follows
        // it. After that the stream stays closed: C is not delivered, so the count remains 1.
        EXPECT_FALSE(framer.AddData("A\r\n\r\n" + tooLarge));
        EXPECT_FALSE(framer.AddData("\r\n\r\nC\r\n\r\n"));
        EXPECT_EQ(sink.messages.size(), 1u);
    }
}

}  // namespace
}  // namespace ilumerio
