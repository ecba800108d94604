#include "xAudio/mediapath/stream/Playout.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "TestStream.h"
#include "xAudio/mediapath/dsp/G711.h"

namespace ilumerio {
namespace {

using Ms = std::chrono::duration<double, std::milli>;

constexpr double kPeriodMs = 20;
constexpr double kPatienceMs = 10;  // The mixing cycle's wait for a frame that is due.
constexpr int kMarks = 96;          // Speech frames carry their number, modulo this, in their µ-law code.

/// What the sender sends between sentences.
enum class Pause { Silence, Noise, Nothing };

struct Call {
    const char* name;
    double offsetMs;                    ///< Of each frame's arrival against the turns.
    std::vector<int> stalls;            ///< Frames at which the sender stops for 40 ms.
    std::function<bool(int)> speech;    ///< Which frames are speech; the others are silent.
    std::function<double(int)> jitter;  ///< How much later a frame comes.
    int lagAtStart, lagAtEnd;           ///< Turns from a speech frame's own turn to the turn that plays it.
    Pause pause = Pause::Silence;
};

/// Scattered over 0 to `ms`, the same in every run.
std::function<double(int)> Jitter(int ms) {
    return [ms](int n) { return static_cast<double>((n * 7919 + n / 13 * 104729) % (ms * 10 + 1)) / 10; };
}

struct Heard {
    int lagAtStart = 0, lagAtEnd = 0;
    int speechSent = 0, speechPlayed = 0;
    bool inOrder = true;
    std::map<int, int> lagOf;  ///< Of each speech frame played.
};

TurnClock::time_point At(double ms) {
    return TurnClock::time_point(std::chrono::duration_cast<TurnClock::duration>(Ms(ms)));
}

/// Plays a call of a minute through the receiver's mixing cycle as the bridge runs it: a cycle that finds nothing new
/// since the last one, or whose port let a frame go, waits for the next frame up to its patience.
Heard Simulate(const Call& call) {
    const int frames = 50 * 60;
    const StreamInfo info = test::PlainInfo();
    const auto codec = CodecManager().AllocCodec(info.codec);
    Playout playout(*codec, info);
    std::vector<uint8_t> packet(160);

    std::multimap<double, int> arrivals;  // The sender's frames by their time of arrival.
    Heard heard;
    for (int n = 0; n < frames; ++n) {
        // A stopped sender's captures come all at once when it goes on, and the next ones in their places.
        int sent = n;
        for (const int stall : call.stalls)
            if (n >= stall && n < stall + 2) sent = stall + 2;
        if (call.speech(n) || call.pause != Pause::Nothing)
            arrivals.emplace(sent * kPeriodMs + call.offsetMs + call.jitter(n), n);
        heard.speechSent += call.speech(n) ? 1 : 0;
    }
    auto deliverUntil = [&](double ms) {
        int delivered = 0;
        for (; !arrivals.empty() && arrivals.begin()->first <= ms; arrivals.erase(arrivals.begin()), ++delivered) {
            const auto [time, n] = *arrivals.begin();
            std::ranges::fill(packet, call.speech(n) ? static_cast<uint8_t>(0x80 + n % kMarks) : 0xFF);
            // A microphone's hiss, of magnitudes 8 to 120 in either sign, about 64 on average in every frame. It
            // begins below zero, where every mark is above.
            for (size_t i = 0; call.pause == Pause::Noise && !call.speech(n) && i < packet.size(); ++i)
                packet[i] = static_cast<uint8_t>((i == 0 || (n + i * 7) % 3 ? 0x70 : 0xF0) + (n * 31 + i * 17) % 15);
            playout.Put(static_cast<uint16_t>(n), packet, At(time));
        }
        return delivered;
    };

    int cyclesWithout = 2;
    bool newSinceLast = false;
    int last = -1;  // The speech frame played last.
    std::vector<int16_t> frame(160);
    for (int turn = 0; turn < frames - 10; ++turn) {
        const double start = turn * kPeriodMs;
        newSinceLast = deliverUntil(start) > 0 || newSinceLast;
        double cycle = start;
        if (playout.ShedSurplus(frame.size(), At(start)) || (!newSinceLast && cyclesWithout < 2)) {
            const bool due = !arrivals.empty() && arrivals.begin()->first <= start + kPatienceMs;
            cycle = due ? arrivals.begin()->first : start + kPatienceMs;
            newSinceLast = deliverUntil(cycle) > 0 || newSinceLast;
        }
        cyclesWithout = newSinceLast ? 0 : std::min(cyclesWithout + 1, 2);
        newSinceLast = false;
        playout.Fill(frame, At(cycle));

        if (frame[0] <= 0) continue;
        const int mark = g711::kMuLaw.encode(frame[0]) - 0x80;
        const int n = turn - ((turn - mark) % kMarks + kMarks + kMarks / 2) % kMarks + kMarks / 2;
        heard.inOrder = heard.inOrder && n > last;
        last = n;
        ++heard.speechPlayed;
        (heard.speechPlayed == 1 ? heard.lagAtStart : heard.lagAtEnd) = turn - n;
        heard.lagOf[n] = turn - n;
    }
    heard.speechSent -=
        static_cast<int>(std::ranges::count_if(arrivals, [&](auto& a) { return call.speech(a.second); }));
    return heard;
}

// A sender that stalls once puts the receiver a turn behind its frames, and so does a first frame that comes just after
// the cycle gave up waiting for it. Where the frames come just after the receiver's turns begin, each frame is then
// there at its turn, 20 ms old, and would stay so for the rest of the call. Only a silent frame goes, only when every
// turn of some seconds had one waiting with room to spare, and no speech is lost.
TEST(Playout, AFrameThatEveryTurnFindsWaitingGoesInAPauseAndNoSpeechIsLost) {
    const auto sentences = [](int n) { return n % 250 < 60; };  // 1.2 s of speech every 5 s.
    const auto always = [](int) { return true; };
    const auto steady = [](int) { return 0.0; };
    const auto silentFirst = [](int n) { return n % 250 >= 25 && n % 250 < 85; };  // Half a second before each.
    const auto talkingLater = [](int n) { return n >= 25; };
    // The first frame 11 ms later than the rest: the cycle that waited for it gave up, and the call starts behind.
    const auto firstLate = [](std::function<double(int)> jitter) {
        return [=](int n) { return n == 0 ? 11.0 : jitter(n); };
    };
    const Call calls[] = {
        {"just after the turns", 0.1, {}, sentences, firstLate(steady), 1, 0},
        {"just after the turns, two stalls", 0.1, {620, 1120}, sentences, firstLate(steady), 1, 0},
        {"just before the turns, a stall", -1, {620}, sentences, steady, 0, 0},
        // Frames that wait most of a period from the start need not: one goes and each is then waited for. So do
        // frames that wait a little longer than the cycle would wait for them, after a longer watch, but not less.
        {"16 ms before the turns", -16, {}, sentences, steady, 0, -1},
        {"13 ms before the turns", -13, {}, sentences, steady, 0, -1},
        {"11 ms before the turns", -11, {}, sentences, steady, 0, 0},
        // A call a frame behind from the start, with no pause: no frame may go.
        {"just after the turns, talking throughout", 0.1, {}, always, firstLate(steady), 1, 1},
        // Nor from the short gaps between words.
        {"just after the turns, gaps of 300 ms", 0.1, {}, [](int n) { return n % 50 < 35; }, firstLate(steady), 1, 1},
        // A frame 8 ms late now and then would miss its turn once the held one went.
        {"just after the turns, some late",
         0.1,
         {},
         sentences,
         firstLate([](int n) { return n % 50 == 25 ? 8.0 : 0.0; }),
         1,
         1},
        // Jitter of a few ms keeps every frame of speech; hiss between sentences is a pause all the same; a sender
        // that sends nothing there leaves no turn of three seconds with its frame waiting.
        {"just after the turns, talking throughout, jitter", 0.1, {}, always, firstLate(Jitter(6)), 1, 1},
        {"just after the turns, a stall, jitter", 0.1, {620}, sentences, firstLate(Jitter(4)), 1, 0},
        {"just after the turns, noise between sentences", 0.1, {}, sentences, firstLate(steady), 1, 0, Pause::Noise},
        {"just after the turns, nothing sent between sentences",
         0.1,
         {},
         sentences,
         firstLate(steady),
         1,
         1,
         Pause::Nothing},
        // The first frame of a call is waited for at every turn until it comes, and the call is in step from then on,
        // speech from the start and all, where its frames come within the cycle's wait.
        {"just after the turns, talking throughout, the first waited for", 0.1, {}, always, steady, 0, 0},
        {"8 ms after the turns, talking throughout, the first waited for", 8, {}, always, steady, 0, 0},
        // A call that opens before anyone speaks and starts behind lets one silent frame go within its first half
        // second, and is in step from then on, with no pause needed. Speech from the start stays, as above; so does
        // hiss, which the silence detector has not learnt yet, and frames that leave less than the margin kept for a
        // frame waited for, or jitter that really is there.
        {"just after the turns, silent at first", 0.1, {}, silentFirst, firstLate(steady), 0, 0},
        {"just after the turns, silent, then talking throughout", 0.1, {}, talkingLater, firstLate(steady), 0, 0},
        {"just after the turns, hiss, then talking throughout",
         0.1,
         {},
         talkingLater,
         firstLate(steady),
         1,
         1,
         Pause::Noise},
        {"8 ms after the turns, silent, then talking throughout", 8, {}, talkingLater, firstLate(steady), 1, 1},
        {"just after the turns, silent, then talking, jitter", 0.1, {}, talkingLater, firstLate(Jitter(8)), 1, 1},
    };
    for (const Call& call : calls) {
        const Heard heard = Simulate(call);
        EXPECT_EQ(heard.lagAtStart, call.lagAtStart) << call.name;
        EXPECT_EQ(heard.lagAtEnd, call.lagAtEnd) << call.name;
        EXPECT_EQ(heard.speechPlayed, heard.speechSent) << call.name;
        EXPECT_TRUE(heard.inOrder) << call.name;
    }
}

// Frames that come well before the turns, and one that comes just after the cycle stopped waiting for it. Its turn is
// made up and it plays in the next, so that the call is a frame behind; that frame goes in the next pause, and no
// speech is lost on the way. Had the next frame played in the turn that missed, as it came within the cycle's wait,
// the late one would have been dropped on its way in. Where the frames come a few milliseconds into the turns, each
// then waits 11-15 ms, under the margin kept by the watch of three seconds: where every turn of ten seconds had its
// frame waiting longer than the cycle would wait for it, with a tenth of a period to spare, the frame goes in a pause
// all the same; a frame a little later than the rest once in five seconds, or a thinner margin, keeps it.
TEST(Playout, AFrameLateForItsTurnPlaysInTheNextAndTheCallCatchesUpInThePauseAfter) {
    const auto sentences = [](int n) { return n % 500 < 200; };  // 4 s of speech every 10 s.
    const int late = 1100;                                       // In the second sentence, which ends at 1200.
    const auto oneLate = [late](double margin, double after, std::function<double(int)> jitter = {}) {
        return [=](int n) { return n == late ? margin + after : jitter ? jitter(n) : 0.0; };
    };
    const auto everyFiveSeconds = [](double ms) { return [=](int n) { return n % 250 == 125 ? ms : 0.0; }; };
    const struct {
        Call call;
        int lagOfNext;  ///< Of the sentence after the late frame's, which begins at 1500.
    } cases[] = {
        {{"8 ms before the turns, one 11 ms after", -8, {}, sentences, oneLate(8, 11), 0, 0}, 0},
        {{"10 ms before the turns, one 10.5 ms after", -10, {}, sentences, oneLate(10, 10.5), 0, 0}, 0},
        // Under 12 ms, so that no frame goes before the late one: frames that wait 12 ms or more for ten seconds let
        // one go, and a frame that then comes over a period late arrives after its successor and is lost, as in any
        // call in step whose frames come a few milliseconds into the turns.
        {{"11 ms before the turns, one 11 ms after", -11, {}, sentences, oneLate(11, 11), 0, 0}, 0},
        {{"11.5 ms before the turns, one 12 ms after", -11.5, {}, sentences, oneLate(11.5, 12), 0, 0}, 0},
        {{"8-15 ms before the turns, one 11 ms after", -15, {}, sentences, oneLate(15, 11, Jitter(7)), 0, 0}, 0},
        {{"2 ms before the turns, one 11 ms after", -2, {}, sentences, oneLate(2, 11), 0, 0}, 0},
        // Ten seconds after the late frame, which the sentence at 1500 comes within, and in the pause after it.
        {{"7 ms after the turns, one 17 ms after", 7, {}, sentences, oneLate(0, 10), 0, 0}, 1},
        {{"5.5-7.5 ms after the turns, one 15.5 ms after", 5.5, {}, sentences, oneLate(0, 10, Jitter(2)), 0, 0}, 1},
        {{"7 ms after the turns, one 17 ms after, one 9.5 ms after every 5 s",
          7,
          {},
          sentences,
          oneLate(0, 10, everyFiveSeconds(2.5)),
          0,
          1},
         1},
        {{"9 ms after the turns, one 19 ms after", 9, {}, sentences, oneLate(0, 10), 0, 1}, 1},
    };
    for (const auto& [call, lagOfNext] : cases) {
        const Heard heard = Simulate(call);
        const auto lagOf = [&](int n) { return heard.lagOf.contains(n) ? heard.lagOf.at(n) : -99; };
        EXPECT_EQ(heard.speechPlayed, heard.speechSent) << call.name;
        EXPECT_TRUE(heard.inOrder) << call.name;
        EXPECT_EQ(heard.lagAtStart, 0) << call.name;
        EXPECT_EQ(lagOf(late), 1) << call.name;
        EXPECT_EQ(lagOf(late + 99), 1) << call.name << ": the sentence kept its pace to its end";
        EXPECT_EQ(lagOf(1500), lagOfNext) << call.name << ": the next sentence";
        // Every sentence from 2000 on keeps one pace.
        for (int n = 2000; n < 2900; ++n) {
            if (!call.speech(n)) continue;
            EXPECT_EQ(lagOf(n), call.lagAtEnd) << call.name << ", frame " << n;
            if (lagOf(n) != call.lagAtEnd) break;
        }
    }
}

// The frame that goes is decoded all the same, so that a codec which remembers what it decoded plays on as the sender's
// encoder expects: after it, what is played is what a decoder of every frame gives, to the sample.
TEST(Playout, ACodecWithMemoryPlaysOnInStepWhenAFrameGoes) {
    const StreamInfo info = test::PlainInfo("GSM");
    const CodecManager codecs;
    const auto sender = codecs.AllocCodec(info.codec), reference = codecs.AllocCodec(info.codec);
    const auto codec = codecs.AllocCodec(info.codec);
    Playout playout(*codec, info);
    const size_t samples = info.codec.samplesPerFrame();
    const int frames = 50 * 12;

    std::vector<Bytes> payloads;
    std::vector<std::vector<int16_t>> decoded;
    for (int n = 0; n < frames; ++n) {
        std::vector<int16_t> hiss(samples), out(samples);
        for (size_t i = 0; i < samples; ++i)
            hiss[i] = static_cast<int16_t>(static_cast<int>((n * 31 + i * 17) % 97) - 48);
        Bytes& payload = payloads.emplace_back(codec->frameBytes());
        payload.resize(sender->encode(hiss, payload));
        ASSERT_EQ(reference->decode(payload, out), samples);
        decoded.push_back(out);
    }

    // Each frame comes just after a turn began, and the first is not waited for: the call starts a turn behind.
    const auto arrival = [](int n) { return n * kPeriodMs + 0.1; };
    int next = 0;
    const auto deliverUntil = [&](double ms) {
        const int first = next;
        for (; next < frames && arrival(next) <= ms; ++next)
            playout.Put(static_cast<uint16_t>(next), payloads[next], At(arrival(next)));
        return next > first;
    };
    std::vector<std::vector<int16_t>> heard;
    for (int turn = 0; turn < frames - 1; ++turn) {
        const double start = turn * kPeriodMs;
        const bool fresh = deliverUntil(start);
        double cycle = start;
        if ((playout.ShedSurplus(samples, At(start)) || !fresh) && turn > 0) {
            cycle = std::min(arrival(next), start + kPatienceMs);
            deliverUntil(cycle);
        }
        std::vector<int16_t> frame(samples);
        playout.Fill(frame, At(cycle));
        if (turn > 0) heard.push_back(frame);
    }

    const auto gone = static_cast<size_t>(std::ranges::mismatch(heard, decoded).in1 - heard.begin());
    ASSERT_LT(gone, heard.size()) << "no frame went";
    for (size_t k = gone; k < heard.size(); ++k)
        ASSERT_EQ(heard[k], decoded[k + 1]) << "the frame played " << k - gone << " turns after the one that went";
}

}  // namespace
}  // namespace ilumerio
