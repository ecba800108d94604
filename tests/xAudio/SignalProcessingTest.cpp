/*
 * Feeds synthetic tones, voice and constant frames through the audio processing classes and checks
 * the levels, delays and waveforms that come out. Signals are cut into 20 ms frames, 160 samples
 * at 8000 Hz, and the stateful processors get them in order through one instance, so later
 * expectations depend on earlier frames. Levels are mostly judged relative to a reference, and
 * often over the end of the signal, once the processor has settled. Time is simulated by counting
 * frames, advancing the clock or passing times in, so nothing sleeps.
 */
#include <gmock/gmock.h>

#include "platform/system/Clock.h"
#include "tests/xAudio/Signals.h"
#include "xAudio/mediapath/dsp/CaptureFilter.h"
#include "xAudio/mediapath/dsp/Plc.h"
#include "xAudio/mediapath/dsp/Resampler.h"
#include "xAudio/mediapath/dsp/SilenceDetector.h"
#include "xAudio/mediapath/echo/DelayBuffer.h"
#include "xAudio/mediapath/echo/EchoCanceller.h"
#include "xAudio/mediapath/sound/HardwareGainControl.h"
#include "xAudio/mediapath/sound/PlayedTimeline.h"

namespace ilumerio::test {
namespace {

using testing::Each;

// The 0.01 keeps the logarithm finite for a silent signal: against a reference of RMS 1000 it
// gives -100 dB. The reference has no such guard and must not be silent.
double Decibels(SampleView signal, SampleView reference) {
    return 20 * std::log10((Rms(signal) + 0.01) / Rms(reference));
}

// One resampler takes the whole signal, so its state carries across frame borders. The input must
// be whole 20 ms frames, or the last subspan would run past its end. The output grows before the
// span on its tail is taken, because growing may move the storage.
Signal Resample(ResamplerQuality quality, const Signal& input, int from, int to) {
    Resampler resampler(quality, from, to, SamplesIn(20, from));
    Signal output;
    for (size_t at = 0; at < input.size(); at += SamplesIn(20, from)) {
        output.resize(output.size() + SamplesIn(20, to));
        resampler.run(SampleView(input).subspan(at, SamplesIn(20, from)), Samples(output).last(SamplesIn(20, to)));
    }
    return output;
}

TEST(Resampler, KeepsAToneAndRemovesWhatTheNewRateCannotHold) {
    using enum ResamplerQuality;
    for (const auto& [from, to] : {std::pair{8000, 16000}, {16000, 8000}, {44100, 8000}, {8000, 44100}, {8000, 8000}}) {
        for (const ResamplerQuality quality : {Linear, SmallFilter, LargeFilter}) {
            const Signal input = Sine(300, SamplesIn(100, from), from), output = Resample(quality, input, from, to);
            // Of the 100 ms produced, the first half is skipped, so the resampler's start does not
            // count.
            const SampleView settled = SampleView(output).last(SamplesIn(50, to));
            EXPECT_GT(Likeness(settled, Sine(300, SamplesIn(40, to), to)), 0.99) << from << " to " << to;
            EXPECT_NEAR(Decibels(settled, input), 0, quality == SmallFilter ? 1.2 : 0.2) << from << " to " << to;
        }
    }
    // 5000 Hz lies above 4000 Hz, the highest that a rate of 8000 can hold; left in, it would fold
    // down to 3000 Hz. At -60 dB a thousandth of the amplitude remains.
    const Signal high = Sine(5000, 4410, 44100);
    EXPECT_LT(Decibels(SampleView(Resample(LargeFilter, high, 44100, 8000)).last(400), high), -60);
}

TEST(CaptureFilter, PassesTheVoiceBand) {
    for (const auto& [frequency, gain] : {std::pair{50, -47.0}, {250, 0.0}, {1000, 2.0}, {2000, -3.0}, {3800, -44.0}}) {
        const Signal input = Sine(frequency, 4000);
        Signal output = input;
        // A new filter for each frequency, so no tone rings on into the next measurement.
        CaptureFilter().process(output);
        EXPECT_NEAR(Decibels(SampleView(output).last(1600), input), gain, 1.2) << frequency;
    }
}

TEST(SilenceDetector, ChangesItsMindSlowlyAndLearnsSteadyNoise) {
    SilenceDetector detector(8000, 160);
    // Silence is declared at the 26th quiet frame, after 520 ms, so short gaps between words still
    // count as speech.
    for (int frame = 1; frame <= 26; ++frame)
        EXPECT_EQ(detector.apply(0), frame == 26);
    // One loud frame is not enough to end the silence; the second in a row does it.
    EXPECT_TRUE(detector.apply(1000));
    EXPECT_FALSE(detector.apply(1000));

    SilenceDetector noisy(8000, 160);
    for (int frame = 0; frame < 101; ++frame)
        noisy.apply(650);  // 40 on the µ-law scale.
    EXPECT_EQ(noisy.threshold(), 23);
}

TEST(HardwareGainControl, StepsOnceASecondBelowItsCeiling) {
    HardwareGainControl gain({});
    gain.setMaxLevel(120);
    EXPECT_TRUE(gain.process(Signal(160, 3000)).value().byUser);
    gain.reset();
    // Plays one second of a constant peak: 49 frames must report nothing and the 50th must carry
    // the new level.
    const auto second = [&](int16_t peak) {
        for (int frame = 1; frame < 50; ++frame)
            EXPECT_FALSE(gain.process(Signal(160, peak)));
        return gain.process(Signal(160, peak)).value().level;
    };
    // The steps run in order on one instance, each starting from the level before. The sign of a
    // peak does not matter, as -9000 lowers 120 to 64. Repeated loud seconds cut less and less:
    // 79, 44, 26, 17, 13. A peak of 100 leaves 79 alone but lifts 13 to 15.
    const std::pair<int16_t, int> steps[] = {{1000, 120}, {-9000, 64}, {3000, 64}, {1000, 79}, {100, 79},
                                             {9000, 44},  {9000, 26},  {9000, 17}, {9000, 13}, {100, 15}};
    for (const auto& [peak, level] : steps)
        EXPECT_EQ(second(peak), level);

    gain.setMaxLevel(0);
    gain.process(Signal(160));
    gain.reset();
    EXPECT_EQ(second(1000), 0);
}

TEST(Plc, OtherRatesReplayTheLastFrameEverMoreQuietly) {
    const auto plc = CreatePlc(16000, 320);
    Signal frame(320, 32767);
    plc->save(frame);
    // The shift halves the peak with each loss: 32767, 16383, 8191 and so on to 1 at loss 14, then
    // 0 for the last two.
    for (int loss = 0; loss < 17; ++loss) {
        plc->generate(frame);
        EXPECT_THAT(frame, Each(32767 >> loss));
    }
}

TEST(DelayBuffer, StretchesAndShrinksWithoutBreakingTheWave) {
    const Signal tone = Sine(200, 160);  // Whole periods, so frames join.
    DelayBuffer buffer(8000, 160, 17);
    Signal played;
    const auto get = [&] {
        played.resize(played.size() + 160);
        buffer.get(Samples(played).last(160));
    };
    // Thirty frames without a read are 13 more than the buffer's 17 may hold.
    for (int i = 0; i < 30; ++i)
        buffer.put(tone);
    EXPECT_LE(buffer.size(), 17 * 160U);
    // Reads and writes balance here, so the backlog can fall to three frames only if the buffer
    // shortens the wave itself.
    for (int i = 0; i < 1500; ++i)
        get(), buffer.put(tone);
    EXPECT_LE(buffer.size(), 3 * 160U);
    // With at most three frames held, at least seven of these ten reads must be filled by
    // stretching. The last five, 800 samples, are measured for level below.
    for (int i = 0; i < 10; ++i)
        get();

    EXPECT_NEAR(Decibels(SampleView(played).last(800), tone), 0, 0.5);
    for (size_t i = 200; i < played.size(); ++i)
        ASSERT_LT(std::abs(played[i] - played[i - 1]), 1500) << i;
}

TEST(EchoCanceller, RemovesADelayedEchoWhateverLatencyItIsTold) {
    // 70 ms at 8 samples per ms, 560 samples or three and a half frames, so the echo does not line
    // up with frame borders.
    constexpr size_t kEchoDelay = 70 * 8;
    const Signal far = Voice(8000 * 8);
    for (const int latencyMs : {0, 10, 40}) {
        const auto canceller = EchoCanceller::create({}, {EchoMode::Cancel, 220, latencyMs});
        Signal echo(far.size());
        for (size_t i = kEchoDelay; i < far.size(); ++i)
            echo[i] = static_cast<int16_t>(far[i - kEchoDelay] / 3);
        Signal sent = echo;
        for (size_t at = 0; at < far.size(); at += 160) {
            // The canceller edits the frame in place, hence the copy of the echo kept for
            // comparison.
            canceller->capture(Samples(sent).subspan(at, 160));
            canceller->playback(SampleView(far).subspan(at, 160));
        }
        EXPECT_LT(Decibels(SampleView(sent).last(8000), SampleView(echo).last(8000)), -30) << latencyMs;
    }
}

// What is sent of a period is that period's own voice: nothing in the canceller holds a frame back.
TEST(EchoCanceller, SendsEachCapturedFrameInItsOwnPeriod) {
    const Signal voice = Voice(8000 * 2), silence(160);
    const auto canceller = EchoCanceller::create({}, {EchoMode::Cancel, 220, 0});
    Signal sent = voice;
    for (size_t at = 0; at < voice.size(); at += 160) {
        canceller->playback(silence);
        canceller->capture(Samples(sent).subspan(at, 160));
    }
    // Up to two frames later, where a held-back frame would be found.
    const Match match = BestMatch(SampleView(sent).subspan(8000, 4000 + 320), SampleView(voice).subspan(8000, 4000));
    EXPECT_EQ(match.lag, 0u);
    EXPECT_GT(match.likeness, 0.7);
}

TEST(EchoSuppressor, HoldsTheMicrophoneDownForTheTailAfterTheFarEndSpoke) {
    using namespace std::chrono_literals;
    // The tail of 600'000 ms equals the ten minutes the clock is advanced below, so the microphone
    // must be open again as soon as the tail has run out.
    const auto suppressor = EchoCanceller::create({}, {EchoMode::Suppress, 600'000, 0});
    const auto captured = [&] {
        Signal frame(160, 20480);
        suppressor->capture(frame);
        return frame.front();
    };
    EXPECT_EQ(captured(), 20480);
    suppressor->playback(Sine(200, 160));
    EXPECT_EQ(captured(), 10);
    Clock::Advance(10min);
    EXPECT_EQ(captured(), 20480);
}

// Each played sample holds its position on the capture clock, so a reference shows where it was taken from.
TEST(PlayedTimeline, KeepsPlayedAndCapturedFramesLinedUpThroughJitterLatenessAndLostPeriods) {
    constexpr size_t kFrame = 160;
    constexpr int64_t kLag = 2 * kFrame;
    constexpr double kPeriod = 0.02;
    constexpr double kStart = 1000.0;
    constexpr int kLateFrom = 40;
    constexpr int kLostFrom = 50;
    struct Case {
        const char* name;
        double jitter;  ///< Either way, alternately, on both sides, from the first frame on.
        int late;       ///< Periods that the speaker's callbacks come late, all at once from `kLateFrom` on.
        bool lost;      ///< The speaker's stream loses a period at `kLostFrom`, and runs a period later from then on.
        bool timeless;  ///< A system that tells no times.
    };
    for (const Case& test : {Case{"steady", 0, 0, false, false}, Case{"jitter", 0.002, 0, false, false},
                             Case{"late speaker", 0, 3, false, false}, Case{"lost period", 0, 0, true, false},
                             Case{"no times", 0, 0, false, true}}) {
        SCOPED_TRACE(test.name);
        PlayedTimeline timeline(8000, kFrame, kLag);
        std::vector<int16_t> frame(kFrame);
        // Playing and capturing pass opposite parities for the same slot, so their times are 4 ms
        // apart under jitter, which is 32 samples at 8000 Hz.
        const auto time = [&](int slot, bool odd) {
            return test.timeless ? 0 : kStart + slot * kPeriod + (odd ? test.jitter : -test.jitter);
        };
        int played = 0;
        const auto play = [&] {
            const int slot = played + (test.lost && played >= kLostFrom ? 1 : 0);
            // Values rise by one per sample, so an error in value is an error in position.
            // Starting at 1000 keeps them distinct from silence, and the highest, below 14000,
            // fits 16 bits.
            for (size_t i = 0; i < kFrame; ++i)
                frame[i] = static_cast<int16_t>(1000 + (test.timeless ? played : slot) * int64_t{kFrame} + i);
            timeline.played(frame, time(slot, played % 2 == 1));
            ++played;
        };
        int wrong = 0;
        for (int captured = 0; captured < 80; ++captured) {
            if (captured < kLateFrom || captured >= kLateFrom + test.late) {
                // After a late spell this catches up in one go: at capture 43 it plays frames 40
                // to 43.
                while (played <= captured)
                    play();
            }
            timeline.reference(frame, time(captured, captured % 2 == 0));
            // The played frame from two periods before, within the jitter of the first times on each side (4 ms), or
            // silence where nothing was played yet (a late speaker) or at all (a lost period).
            if (captured < 2) continue;
            const int source = captured - 2;
            // With three late periods only source 40 is silent: capture 42 asks for it before it
            // was played, while capture 43 finds frame 41 already there.
            const bool silent =
                (test.lost && source == kLostFrom) || (source >= kLateFrom && source < kLateFrom + test.late - 2);
            for (size_t i = 0; i < kFrame; ++i) {
                const int64_t expected = 1000 + source * int64_t{kFrame} + static_cast<int64_t>(i);
                // In a silent period the outer 32 samples on either side are not checked, as a
                // neighbouring frame may reach into them.
                if (silent ? frame[i] != 0 && i >= 32 && i < kFrame - 32 : std::abs(frame[i] - expected) > 32) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
}  // namespace ilumerio::test
