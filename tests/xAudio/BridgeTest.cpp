#include <gmock/gmock.h>

#include <thread>

#include "platform/system/Files.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempFolder.h"
#include "tests/xAudio/Signals.h"
#include "tests/xAudio/TestStream.h"
#include "xAudio/mediapath/ports/WaveFile.h"
#include "xAudio/xvaudiolib/AudioChannel.h"

namespace ilumerio::test {
namespace {

using testing::Each;
using testing::ElementsAre;

/// Says one value, and keeps the one that it heard last.
struct ConstantPort : MediaPort {
    explicit ConstantPort(int16_t value = 0, PortFormat format = {}) : MediaPort({format}), says(value) {}
    AudioStatus getFrame(AudioFrame& frame) override {
        frame.type = FrameType::Audio;
        std::ranges::fill(frame.samples, says);
        return AudioStatus::Ok;
    }
    AudioStatus putFrame(const AudioFrame& frame) override {
        heard = frame.type == FrameType::Audio ? std::optional(frame.samples.back()) : std::nullopt;
        ++frames;
        return AudioStatus::Ok;
    }
    int16_t says;
    std::optional<int16_t> heard;
    int frames = 0;
};

BridgeSlot Add(ConferenceBridge& bridge, MediaPort& port) {
    BridgeSlot slot = 0;
    EXPECT_EQ(bridge.addPort(port, slot), AudioStatus::Ok);
    return slot;
}

void Capture(ConferenceBridge& bridge, int16_t value) {
    Signal samples(160, value);
    bridge.putFrame({FrameType::Audio, samples});
}

/// One mixing cycle; returns what the speaker plays.
Signal Cycle(ConferenceBridge& bridge) {
    Signal samples(160, 99);
    AudioFrame frame{FrameType::None, samples};
    bridge.getFrame(frame);
    return samples;
}

/// When a bridge's periods come, moved on by the test.
struct PeriodClock {
    TurnClock::time_point now;

    ConferenceBridge::Clock Clock() {
        return [this] { return now; };
    }
    /// A mixing cycle a period after the last.
    Signal Cycle(ConferenceBridge& bridge) {
        now += std::chrono::milliseconds(20);
        return test::Cycle(bridge);
    }
};

TEST(ConferenceBridge, WeighsSourcesByLevelAndLeavesSilenceOut) {
    ConferenceBridge bridge;
    ConstantPort loud(10000), soft(-1000), silent(3), sink;
    const BridgeSlot sinkSlot = Add(bridge, sink), loudSlot = Add(bridge, loud), softSlot = Add(bridge, soft);
    for (const BridgeSlot source : {loudSlot, softSlot, softSlot, Add(bridge, silent)})
        bridge.connectPort(source, sinkSlot);
    EXPECT_THAT(Cycle(bridge), Each(0));
    EXPECT_EQ(sink.heard, (42768 * 99 + 31768 * 49) / 148 - 32768);

    bridge.removePort(loudSlot);
    ConstantPort successor(5000);
    EXPECT_EQ(Add(bridge, successor), loudSlot);
    Cycle(bridge);
    EXPECT_EQ(sink.heard, -1000);
    bridge.configurePort(softSlot, kPortDisabled);
    Cycle(bridge);
    EXPECT_EQ(sink.heard, std::nullopt);
}

TEST(ConferenceBridge, RefusesStereoAndASeventeenthPort) {
    ConferenceBridge bridge;
    ConstantPort mono, stereo(0, {8000, 2, 320});
    BridgeSlot slot = 0;
    EXPECT_EQ(bridge.addPort(stereo, slot), AudioStatus::ChannelCountMismatch);
    for (int i = 1; i < 16; ++i)
        Add(bridge, mono);
    EXPECT_EQ(bridge.addPort(mono, slot), AudioStatus::TooMany);
}

TEST(ConferenceBridge, AFrameOfTheMicrophoneReachesACallInThePeriodThatCapturedItAndOnlyThen) {
    ConferenceBridge bridge;
    ConstantPort call;
    const BridgeSlot slot = Add(bridge, call);
    bridge.connectPort(kMasterSlot, slot);
    Capture(bridge, 1000);
    EXPECT_EQ(call.heard, 1000);
    EXPECT_EQ(call.frames, 1);

    // Whatever the speaker's pace against the microphone's, each captured frame is sent once, in its turn.
    Cycle(bridge);
    Cycle(bridge);
    EXPECT_EQ(call.frames, 1);
    for (int16_t value = 1001; value <= 1010; ++value) {
        Capture(bridge, value);
        EXPECT_EQ(call.heard, value);
    }
    EXPECT_EQ(call.frames, 11);

    // Nothing captured before a listener came reaches it, nor what the muted microphone captures.
    bridge.disconnectPort(kMasterSlot, slot);
    Capture(bridge, 1111);
    bridge.connectPort(kMasterSlot, slot);
    bridge.configurePort(kMasterSlot, {.receive = false});
    Capture(bridge, 1112);
    EXPECT_EQ(call.frames, 11);
    Cycle(bridge);
    EXPECT_EQ(call.heard, std::nullopt);
}

/// A call of a conference hears the microphone and another party, whose frame of each mixing cycle waits for a
/// captured frame to go with.
TEST(ConferenceBridge, TheOtherPartiesWaitForTheMicrophoneAndGoWithoutItWhenItStops) {
    PeriodClock periods;
    ConferenceBridge bridge({}, ResamplerQuality::LargeFilter, periods.Clock());
    const auto Cycle = [&](ConferenceBridge& bridge) { return periods.Cycle(bridge); };
    ConstantPort call, party(2000);
    const BridgeSlot callSlot = Add(bridge, call);
    bridge.connectPort(kMasterSlot, callSlot);
    bridge.connectPort(Add(bridge, party), callSlot);
    const int mixed = (42768 * 99 + 34768 * 64) / (99 + 64) - 32768;

    Capture(bridge, 1000);
    EXPECT_EQ(call.heard, 1000);
    Cycle(bridge);
    EXPECT_EQ(call.frames, 1);
    Capture(bridge, 10000);
    EXPECT_EQ(call.heard, mixed);

    // Two cycles in a row: each frame of the party waits for a captured frame of its own.
    Cycle(bridge);
    Cycle(bridge);
    EXPECT_EQ(call.frames, 2);
    Capture(bridge, 10000);
    Capture(bridge, 10000);
    EXPECT_EQ(call.heard, mixed);
    EXPECT_EQ(call.frames, 4);

    // A microphone that has stopped leaves the party to the mixing cycle: first what waited, then one frame each.
    Cycle(bridge);
    Cycle(bridge);
    EXPECT_EQ(call.frames, 4);
    Cycle(bridge);
    Cycle(bridge);
    EXPECT_EQ(call.heard, 2000);
    EXPECT_EQ(call.frames, 8);
}

/// Says 1001, 1002 and on in its turns, and keeps all that it heard.
struct CountingPort : MediaPort {
    CountingPort() : MediaPort({PortFormat{}}) {}
    AudioStatus getFrame(AudioFrame& frame) override {
        frame.type = FrameType::Audio;
        std::ranges::fill(frame.samples, ++says);
        return AudioStatus::Ok;
    }
    AudioStatus putFrame(const AudioFrame& frame) override {
        heard.push_back(frame.type == FrameType::Audio ? frame.samples.back() : 0);
        return AudioStatus::Ok;
    }
    int16_t says = 1000;
    std::vector<int> heard;
};

/// The speaker's and the microphone's periods come in turn only on a quiet machine. Whatever their order, a call of a
/// conference gets one frame for each captured one, and each of another party's frames once, in its order; only a
/// speaker that runs ahead of the microphone for good makes it get more. 0 is a captured frame without the party.
TEST(ConferenceBridge, ACallOfAConferenceGetsOneFrameACapturePeriodAndEveryFrameOfTheOthersInTurn) {
    const struct {
        std::string_view periods;  ///< p: the speaker's, c: the microphone's.
        std::vector<int> heard;
    } cases[] = {
        {"pcpcpc", {1001, 1002, 1003}},           // In turn.
        {"ppccpcpc", {1001, 1002, 1003, 1004}},   // Two cycles before two captured frames.
        {"ccppcc", {0, 0, 1001, 1002}},           // Two captured frames before two cycles.
        {"pccppcc", {1001, 0, 1002, 1003}},       // A captured frame finds none waiting.
        {"pppcc", {1001, 1002, 1003, 0, 0}},      // Three cycles alone: the microphone has stopped.
        {"ppcppcppc", {1001, 1002, 1003, 1004}},  // The speaker runs ahead: the oldest of four goes alone.
    };
    for (const auto& [periods, heard] : cases) {
        PeriodClock clock;
        ConferenceBridge bridge({}, ResamplerQuality::LargeFilter, clock.Clock());
        CountingPort call, party;
        const BridgeSlot callSlot = Add(bridge, call);
        bridge.connectPort(kMasterSlot, callSlot);
        bridge.connectPort(Add(bridge, party), callSlot);
        for (const char period : periods) {
            if (period == 'p') {
                clock.Cycle(bridge);
            } else {
                Capture(bridge, 0);  // A silent microphone is left out of the mix.
            }
        }
        EXPECT_EQ(call.heard, heard) << periods;
    }
}

/// A speaker's stream that was held up catches up by playing several periods at once, and the microphone's frame
/// that comes with the last of them may reach the bridge just after it. A call gets each captured frame once and
/// nothing beside it; only a microphone that has brought nothing for two periods' time is stood in for.
TEST(ConferenceBridge, ACallGetsNoFrameOfSilenceBesideTheMicrophonesWhenTheSpeakerCatchesUp) {
    const struct {
        const char* name;
        std::vector<std::pair<char, double>> periods;  ///< p: the speaker's, c: the microphone's; when, in ms.
        std::vector<int> heard;                        ///< 0 is a frame of silence.
    } cases[] = {
        {"in turn", {{'c', 0}, {'p', 1}, {'c', 20}, {'p', 21}, {'c', 40}}, {1001, 1002, 1003}},
        {"caught up",
         {{'c', 0}, {'p', 1}, {'p', 1.1}, {'p', 20}, {'c', 20.1}, {'p', 40}, {'c', 40.1}},
         {1001, 1002, 1003}},
        {"stopped", {{'c', 0}, {'p', 20}, {'p', 40}, {'p', 60}, {'p', 80}, {'c', 81}}, {1001, 0, 0, 1002}},
    };
    for (const auto& [name, periods, heard] : cases) {
        PeriodClock clock;
        const TurnClock::time_point start = clock.now;
        ConferenceBridge bridge({}, ResamplerQuality::LargeFilter, clock.Clock());
        CountingPort call;
        bridge.connectPort(kMasterSlot, Add(bridge, call));
        int16_t captured = 1000;
        for (const auto& [period, ms] : periods) {
            clock.now =
                start + std::chrono::duration_cast<TurnClock::duration>(std::chrono::duration<double, std::milli>(ms));
            if (period == 'p') {
                Cycle(bridge);
            } else {
                Capture(bridge, ++captured);
            }
        }
        EXPECT_EQ(call.heard, heard) << name;
    }
}

/// A port whose frames come from afar, each counted as it comes.
struct FarPort : MediaPort {
    FarPort() : MediaPort({PortFormat{}}) {}
    void setArrivals(FrameArrivals* counted) override { arrivals = counted; }
    AudioStatus getFrame(AudioFrame& frame) override {
        if (held > 0) {
            --held;
            frame.type = FrameType::Audio;
            std::ranges::fill(frame.samples, 1000);
        }
        // One that reaches the port just after the cycle stopped waiting for it is played all the same.
        if (std::exchange(comesAsRead, false)) {
            arrivals->notify();
            frame.type = FrameType::Audio;
            std::ranges::fill(frame.samples, 1000);
        }
        return AudioStatus::Ok;
    }
    void Arrive() {
        ++held;
        arrivals->notify();
    }
    FrameArrivals* arrivals = nullptr;
    int held = 0;
    bool comesAsRead = false;
};

/// A frame from afar that comes just after the mixing cycle stopped waiting for it, though in time to be played, is
/// no frame of the next cycle's: that one waits for its own again. Had it taken the frame for its own, it would have
/// found none, made the turn up, and played every later frame a turn late, with too little of the turn left for a
/// frame to go in a pause.
TEST(ConferenceBridge, AFrameThatCameAsTheWaitEndedLeavesTheNextCycleWaitingForItsOwn) {
    constexpr auto kPatience = std::chrono::milliseconds(10);  // The cycle's wait for a frame that is due.
    ConferenceBridge bridge;
    FarPort far;
    bridge.connectPort(Add(bridge, far), kMasterSlot);
    far.Arrive();
    EXPECT_THAT(Cycle(bridge), Each(1000));
    far.comesAsRead = true;
    EXPECT_THAT(Cycle(bridge), Each(1000));

    const auto begun = TurnClock::now();
    Cycle(bridge);
    EXPECT_GE(TurnClock::now() - begun, kPatience) << "the next cycle did not wait for its frame";
}

/// The mixing cycle's wait for a frame from afar: the stop of the sound would wait for it, so stopping ends it.
TEST(FrameArrivals, AWaitEndsWhenWaitsAreRefusedAndNoneBeginsUntilTheyAreAllowed) {
    constexpr std::chrono::hours kForever{1};
    FrameArrivals arrivals;
    std::thread waiter([&] { arrivals.awaitChange(0, kForever); });
    arrivals.allowWaits(false);
    waiter.join();
    EXPECT_EQ(arrivals.awaitChange(0, kForever), 0u);
    arrivals.allowWaits(true);
    arrivals.notify();
    EXPECT_EQ(arrivals.awaitChange(0, kForever), 1u);
}

TEST(ConferenceGroup, HoldsSixWhoHearEachOtherAndNeverThemselves) {
    ConferenceBridge bridge;
    ConferenceGroup group(bridge);
    std::array<ConstantPort, 7> ports;
    for (ConstantPort& port : ports)
        EXPECT_EQ(group.join(Add(bridge, port)), &port != &ports.back());
    ports[0].says = 500;
    group.leave(2);
    Cycle(bridge);
    for (size_t i = 0; i < ports.size(); ++i)
        EXPECT_EQ(ports[i].heard.has_value(), i >= 2 && i <= 5) << i;
}

std::string Wave(const Signal& samples, PortFormat format = {}) {
    const ByteView data(reinterpret_cast<const uint8_t*>(samples.data()), 2 * samples.size());
    return std::string(AsText(WaveFile::Header(format, data.size()))).append(AsText(data));
}

/// A channel whose microphone and peer each say one value, which PCMU carries exactly.
class Channel : public testing::Test {
protected:
    static constexpr int16_t kMicrophone = 988, kPeer = 1980, kMusic = 3900;

    Channel() { channel.playChannel(); }

    /// What the peer and the speaker get.
    std::array<int, 2> Exchange() {
        peer.Say(kPeer);
        peer.DeliverTo(own);
        const int speaker = Cycle(board.bridge()).back();
        Capture(board.bridge(), kMicrophone);
        own.DeliverTo(peer);
        return {peer.Hear().back(), speaker};
    }

    TempFolder folder;
    Switchboard board;
    TestStream own{PlainInfo()}, peer{PlainInfo()};
    AudioChannel channel{board, std::move(own.stream)};
};

TEST_F(Channel, MuteHoldAndMusicChangeWhoHearsWhat) {
    EXPECT_THAT(Exchange(), ElementsAre(kMicrophone, kPeer));
    channel.muteChannel();
    EXPECT_THAT(Exchange(), ElementsAre(0, kPeer));
    channel.unmuteChannel();
    EXPECT_THAT(Exchange(), ElementsAre(kMicrophone, kPeer));

    EXPECT_FALSE(channel.holdChannel(folder.Path("music.wav")));
    EXPECT_THAT(Exchange(), ElementsAre(0, 0));
    channel.resumeChannel();
    EXPECT_THAT(Exchange(), ElementsAre(kMicrophone, kPeer));

    WriteFileAtomically(folder.Path("music.wav"), Wave(Signal(500, kMusic), {22050}));
    ASSERT_TRUE(channel.holdChannel(folder.Path("music.wav")));
    for (int i = 0; i < 5; ++i)
        EXPECT_THAT(Exchange(), ElementsAre(kMusic, 0));
    channel.resumeChannel();
    EXPECT_THAT(Exchange(), ElementsAre(kMicrophone, kPeer));
}

TEST_F(Channel, ARecordingHoldsBothSidesAndSilenceForItsPauses) {
    EXPECT_FALSE(channel.startRecording(folder.Path("missing/call.wav")));
    ASSERT_TRUE(channel.startRecording(folder.Path("call.wav")));
    for (int frame = 0; frame < 50; ++frame) {
        if (frame == 20) channel.pauseRecording();
        if (frame == 30) channel.resumeRecording();
        Exchange();
    }
    channel.stopRecording();

    Signal expected(8000, (kMicrophone * 49 + kPeer * 64) / (49 + 64));
    std::ranges::fill(Samples(expected).subspan(20 * 160, 10 * 160), 0);
    EXPECT_TRUE(ReadFile(folder.Path("call.wav")) == Wave(expected));
}

TEST_F(Channel, ARecordingThatFillsTheDiskStopsAtOnceAndKeepsWhatReachedTheFile) {
    std::vector<bool> failures;
    ASSERT_TRUE(channel.startRecording(folder.Path("call.wav"), [&](bool noRoom) { failures.push_back(noRoom); }));
    const auto exchange = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame)
            Exchange();
    };
    exchange(30);  // 24 frames are in the file, the others wait in its buffer.
    {
        const FullDisk full;
        exchange(20);
    }
    exchange(20);  // What would follow the gap.
    EXPECT_THAT(failures, ElementsAre(true));
    channel.stopRecording();
    EXPECT_TRUE(ReadFile(folder.Path("call.wav")) ==
                Wave(Signal(24 * 160, (kMicrophone * 49 + kPeer * 64) / (49 + 64))));
}

TEST(Switchboard, PlaysADigitForATenthOfASecondOnItsTwoFrequencies) {
    Switchboard board;
    EXPECT_FALSE(board.playDigits("12x"));
    ASSERT_TRUE(board.playDigits("1A"));
    Signal played;
    for (int i = 0; i < 21; ++i)
        std::ranges::copy(Cycle(board.bridge()), std::back_inserter(played));

    const SampleView second = SampleView(played).subspan(1600, 800);
    for (const int frequency : {697, 770, 1209, 1633})
        EXPECT_EQ(Likeness(second, Sine(frequency, 700)) > 0.6, frequency == 697 || frequency == 1633) << frequency;
    EXPECT_EQ(Rms(SampleView(played).subspan(800, 800)) + Rms(SampleView(played).subspan(2400)), 0);
}

TEST(FilePlayerPort, TakesOnlySoundWaveFilesAndEndsWhenNotLooping) {
    const std::string good = Wave(Signal(200, 7));
    const auto changed = [&](size_t at, size_t count, const std::string& text) {
        return std::string(good).replace(at, count, text);
    };
    const std::pair<std::string, AudioStatus> cases[] = {
        {good.substr(0, 44), AudioStatus::NotWave},
        {changed(8, 4, "AVI "), AudioStatus::NotWave},
        {changed(34, 1, "\x08"), AudioStatus::UnsupportedWave},
        {changed(24, 2, {0, 0}), AudioStatus::UnsupportedWave},
        {good + "LIST", AudioStatus::UnsupportedWave},
        {Wave(Signal(199)), AudioStatus::WaveTooShort},
        {changed(36, 8, "junk\xF8\xFF\xFF\xFF"), AudioStatus::WaveTooShort},
        {changed(36, 0, {"LIST\2\0\0\0ab", 10}), AudioStatus::Ok},
        {changed(36, 0, {"LIST\3\0\0\0abc\0", 12}), AudioStatus::Ok},
    };
    const TempFolder folder;
    FilePlayerPort player;
    for (const auto& [file, status] : cases) {
        WriteFileAtomically(folder.Path("a.wav"), file);
        EXPECT_EQ(player.openForReading(folder.Path("a.wav"), false), status);
    }

    Signal samples(160);
    AudioFrame frame{FrameType::None, samples};
    player.getFrame(frame);
    EXPECT_EQ(player.getFrame(frame), AudioStatus::Ok);
    EXPECT_EQ(std::ranges::count(samples, 7), 40);
    EXPECT_EQ(player.getFrame(frame), AudioStatus::EndOfFile);
}

}  // namespace
}  // namespace ilumerio::test
