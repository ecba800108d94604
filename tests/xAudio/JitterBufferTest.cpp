#include "xAudio/mediapath/rtp/JitterBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace ilumerio {
namespace {

/// A number puts that packet and "." takes a turn. Returns what the turns gave: a number, "-" missing, "p" prefetching.
/// Before each turn, the buffer must say whether it would hand out a payload in it.
std::string Play(JitterBuffer& buffer, const std::string& script) {
    std::istringstream steps(script);
    std::string played;
    int turn = 0;
    for (std::string step; steps >> step;) {
        if (step != ".") {
            buffer.Put(static_cast<uint16_t>(std::stoi(step)), AsBytes(step));
            continue;
        }
        Bytes payload;
        ++turn;
        const bool ready = buffer.Ready();
        const JitterBuffer::State state = buffer.Get(payload);
        EXPECT_EQ(ready, state == JitterBuffer::State::Frame) << script << ", turn " << turn;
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
        // A lone frame missing in a steady flow has one turn more to come; a frame that comes after its successor
        // still plays, a turn late, and one that never comes costs its turn alone. After a gap of more, the next plays
        // at once.
        {1, "5 7 . . 6 . .", "5 - 6 7"},
        {1, "5 . 7 . 6 . .", "5 - 6 7"},
        {1, "5 . 7 . . 6 .", "5 - 7 -"},
        {1, "5 . 8 . . .", "5 8 - -"},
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

// The turn that ends a second's watch may first drop what a burst left, and the packet after those dropped need not
// be there: whether that turn plays a frame is told before it as it then goes, whichever packet is missing.
TEST(JitterBuffer, ReadyTellsTheTurnThatDropsWhatABurstLeft) {
    for (const bool held : {false, true}) {
        for (int lost = 40; lost < 60; ++lost) {
            JitterBuffer buffer(160, 1, 18);
            if (held) buffer.HoldStandingFrame();
            std::string script = "0 1 2 3 4";
            for (int sequence = 5; sequence < 110; ++sequence)
                script += (sequence == lost ? "" : " " + std::to_string(sequence)) + " .";
            const std::string played = Play(buffer, script);
            // The burst's surplus goes at the end of the first second, but for the one frame that stands for the
            // reader; the lost packet costs its turn, or none when it went with the surplus.
            const bool dropped = lost >= 49 && lost <= (held ? 51 : 52);
            EXPECT_EQ(std::ranges::count(played, '-'), dropped ? 0 : 1) << held << " " << lost << ": " << played;
        }
    }
}

// The frame that a late packet leaves goes within two seconds. Held for the reader, it stands within two seconds for
// the reader to let go where it is not missed; left there, it goes after some seconds all the same.
TEST(JitterBuffer, TheFrameThatALatePacketLeavesGoesWithinSecondsOrStandsForTheReader) {
    for (const bool held : {false, true}) {
        JitterBuffer buffer(160, 1, 18);
        if (held) buffer.HoldStandingFrame();
        Play(buffer, "0 . 1 .");
        ASSERT_EQ(Play(buffer, ". 2 3 . 4 ."), "- 2 3");
        int sequence = 5;
        const auto turn = [&] {
            const std::string put = std::to_string(sequence++);
            const std::string played = Play(buffer, put + " .");
            EXPECT_TRUE(played == put || played == std::to_string(sequence - 2)) << played;  // Nothing made up.
            return played == put;                                                            // Caught up.
        };
        int turns = 0;
        for (; held && !buffer.Standing(); ++turns) {
            ASSERT_LT(turns, 100);
            ASSERT_FALSE(turn());
        }
        for (; !turn(); ++turns) {
            ASSERT_LT(turns, held ? 12 * 50 : 100) << held;
            ASSERT_EQ(buffer.Standing(), held);
        }
        EXPECT_FALSE(buffer.Standing());
        for (turns = 0; turns < 100; ++turns)
            ASSERT_TRUE(turn());
    }
}

// Packets that come a turn later from some point on, as a longer path or a sender that lost a period of its own
// makes them, take back the frame that stood: were it still let go, in a pause or not, the next frames would come
// after their turns began, and one a little later than the rest would miss its turn.
TEST(JitterBuffer, AFrameThatStoodStandsNoLongerOncePacketsComeATurnLater) {
    JitterBuffer buffer(160, 1, 18);
    buffer.HoldStandingFrame();
    Play(buffer, "0 . 1 .");
    ASSERT_EQ(Play(buffer, ". 2 3 . 4 ."), "- 2 3");
    int sequence = 5;
    for (int turns = 0; Play(buffer, std::to_string(sequence)), !buffer.Standing(); ++turns, ++sequence) {
        ASSERT_LT(turns, 100);
        ASSERT_EQ(Play(buffer, "."), std::to_string(sequence - 1));
    }
    ASSERT_EQ(Play(buffer, ". ."), std::to_string(sequence - 1) + " " + std::to_string(sequence));
    for (const int turn : {0, 1, 2}) {  // Each packet now comes after the turn that would have played it.
        Play(buffer, std::to_string(++sequence));
        EXPECT_FALSE(buffer.Standing()) << turn;
        ASSERT_EQ(Play(buffer, "."), std::to_string(sequence));
    }
}

/// A call on a simulated clock: packet `n` leaves at 20n ms and comes `margin` ms before the turn that plays it, plus
/// what `lateness` gives it; the receiver takes a turn every 20 ms.
struct Call {
    int madeUp = 0;        ///< Turns with nothing to play once the call had begun.
    int dropped = 0;       ///< Packets that were never played.
    size_t heldAtEnd = 0;  ///< Frames that had come and waited after the last turn.
};

Call Simulate(int frames, double margin, const std::function<double(int)>& lateness) {
    JitterBuffer buffer(160, 1, 18);
    std::vector<std::pair<double, int>> arrivals;  // (time, sequence); a lost packet comes never.
    for (int n = 0; n < frames; ++n) {
        if (const double late = lateness(n); late >= 0) arrivals.emplace_back(20.0 * n + 20 - margin + late, n);
    }
    std::ranges::sort(arrivals);
    Call call;
    std::vector<bool> played(frames);
    size_t next = 0;
    Bytes payload;
    for (int turn = 1; turn <= frames; ++turn) {
        for (; next < arrivals.size() && arrivals[next].first <= 20.0 * turn; ++next) {
            const auto sequence = static_cast<uint16_t>(arrivals[next].second);
            buffer.Put(sequence, AsBytes(std::to_string(sequence)));
        }
        if (buffer.Get(payload) == JitterBuffer::State::Frame) {
            played[std::stoi(std::string(AsText(payload)))] = true;
        } else if (turn > 1) {
            ++call.madeUp;
        }
    }
    while (buffer.Get(payload) == JitterBuffer::State::Frame)
        ++call.heldAtEnd;
    call.dropped = static_cast<int>(std::ranges::count(played, false));
    return call;
}

TEST(JitterBuffer, ASteadyCallKeepsItsMarginAndGivesBackWhatASpikeAdded) {
    const int frames = 5 * 60 * 50;  // Five minutes.
    struct Case {
        const char* pattern;
        double margin;
        std::function<double(int)> lateness;
        int madeUp;
        int dropped;
    };
    const Case cases[] = {
        {"steady", 15, [](int) { return 0.0; }, 0, 0},
        {"one in a hundred 8-12 ms late", 15, [](int n) { return n % 100 == 50 ? 8.0 + n % 5 : 0.0; }, 0, 0},
        // A load spike holds ten packets back and lets them come at once. Their turns were made up, and the ten
        // frames of delay they would leave go again within seconds, while the late packets after it still come in
        // time.
        {"a spike, then late ones", 15,
         [](int n) {
             if (n >= 1000 && n < 1010) return 200.0 - 20 * (n - 1000);
             return n % 100 == 50 ? 8.0 + n % 5 : 0.0;
         },
         10, 10},
        {"a gap of ten lost packets", 15, [](int n) { return n >= 1000 && n < 1010 ? -1.0 : 0.0; }, 10, 10},
    };
    for (const Case& test : cases) {
        const Call call = Simulate(frames, test.margin, test.lateness);
        EXPECT_EQ(call.madeUp, test.madeUp) << test.pattern;
        EXPECT_EQ(call.dropped, test.dropped) << test.pattern;
        EXPECT_EQ(call.heldAtEnd, 0) << test.pattern;  // The next packet is still on its way.
    }
}

}  // namespace

}  // namespace ilumerio
