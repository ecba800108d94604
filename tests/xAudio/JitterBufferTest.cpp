#include "xAudio/mediapath/rtp/JitterBuffer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ilumerio {
namespace {

/// A number puts that packet and "." takes a turn. Returns what the turns gave: a number, "-" missing, "p" prefetching.
std::string Play(JitterBuffer& buffer, const std::string& script) {
    std::istringstream steps(script);
    std::string played;
    for (std::string step; steps >> step;) {
        if (step != ".") {
            buffer.Put(static_cast<uint16_t>(std::stoi(step)), AsBytes(step));
            continue;
        }
        Bytes payload;
        const JitterBuffer::State state = buffer.Get(payload);
        played += played.empty() ? "" : " ";
        played += state == JitterBuffer::State::Frame     ? AsText(payload)
                  : state == JitterBuffer::State::Missing ? "-"
                                                          : "p";
    }
    return played;
}

TEST(JitterBuffer, PlaysInOrder) {
    const std::tuple<size_t, const char*, const char*> cases[] = {
        {1, "5 7 6 . . . .", "5 6 7 -"},
        {1, "65534 0 65535 1 . . . .", "65534 65535 0 1"},
        {1, "5 . 7 6 . .", "5 6 7"},
        {1, "5 7 . . 6 . .", "5 - 7 -"},
        {1, "5 5 6 . 5 . .", "5 6 -"},
        {1, "5 . . 6 . . . 9 .", "5 - 6 - - 9"},
        {3, "1 . 2 . 3 . . . . 4 .", "p p 1 2 3 - p"},
        {1, "1 2 3 4 5 6 7 8 9 10 . .", "3 4"},
        {1, "1 100 . . 101 102 103 104 105 106 107 .", "1 - 100"},
    };
    for (const auto& [prefetch, script, expected] : cases) {
        JitterBuffer buffer(160, prefetch, 8);
        EXPECT_EQ(Play(buffer, script), expected) << script;
    }
}

TEST(JitterBuffer, TheDelayThatABurstLeavesGoesAgain) {
    JitterBuffer buffer(160, 1, 18);
    Play(buffer, "0 1 2 3 4 5");
    for (int sequence = 6; sequence < 600; ++sequence)
        ASSERT_NE(Play(buffer, std::to_string(sequence) + " ."), "-");
    EXPECT_EQ(Play(buffer, "600 ."), "600");
}

TEST(JitterBuffer, TheFrameThatALatePacketLeavesGoesWithinSeconds) {
    JitterBuffer buffer(160, 1, 18);
    Play(buffer, "0 . 1 .");
    ASSERT_EQ(Play(buffer, ". 2 3 . 4 ."), "- 2 3");
    int sequence = 5;
    for (; sequence < 5 + 100; ++sequence)
        ASSERT_NE(Play(buffer, std::to_string(sequence) + " ."), "-");
    EXPECT_EQ(Play(buffer, std::to_string(sequence) + " ."), std::to_string(sequence));
}

}  // namespace

}  // namespace ilumerio
