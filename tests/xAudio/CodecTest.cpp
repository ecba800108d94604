/*
 * Sends speech and then silence through the codecs, from one stream's bridge to another's, and
 * compares what comes out with what went in. A cycle hands a stream 20 ms to send and takes what
 * it has to play, so the packets on the speaker's wire are delivered before the listener's cycle.
 * The other tests call codecs and the G.711 level scale directly, without a stream.
 */
#include <gmock/gmock.h>

#include "tests/xAudio/Signals.h"
#include "tests/xAudio/TestStream.h"
#include "xAudio/mediapath/bridge/ConferenceBridge.h"
#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/xvaudiolib/ChannelParams.h"

namespace ilumerio::test {
namespace {

struct CodecCase {
    const char* name;
    int payloadType;
    size_t payloadSize;
    size_t packets;  ///< In 600 ms.
    double likeness;
};

/// A stream on a bridge of its own, whose cycles the test runs.
struct End : TestStream {
    // Both connections are needed: what a cycle puts in must reach the stream, and what the stream
    // plays must come back out.
    explicit End(const StreamInfo& info) : TestStream(info) {
        BridgeSlot slot = 0;
        bridge.addPort(*stream, slot);
        bridge.connectPort(kMasterSlot, slot);
        bridge.connectPort(slot, kMasterSlot);
    }
    void Cycle(Samples frame) {
        AudioFrame audio{FrameType::Audio, frame};
        bridge.putFrame(audio);
        bridge.getFrame(audio);
    }
    ConferenceBridge bridge;
};

class Codec : public testing::TestWithParam<CodecCase> {};

TEST_P(Codec, CarriesAVoiceAtItsOwnPacketRateInSpeechAndInSilence) {
    const CodecCase& expected = GetParam();
    ChannelParams params;
    params.setCodecByName(expected.name);
    End speaker(PlainInfo(params.codecName())), listener(PlainInfo(params.codecName()));

    const Signal voice = Voice(4800);
    Signal signal = voice;
    signal.resize(2 * voice.size());
    size_t packets = 0;
    for (size_t at = 0; at < signal.size(); at += 160) {
        // A view, not a copy: the cycles write their output over their input, so `signal` ends up
        // holding what the listener heard, while `voice` keeps the original.
        const Samples frame = Samples(signal).subspan(at, 160);
        speaker.Cycle(frame);
        for (const Bytes& packet : speaker.wire->rtp) {
            ASSERT_EQ(packet[1] & 0x7F, expected.payloadType);
            ASSERT_EQ(packet.size(), 12 + expected.payloadSize);
            ++packets;
        }
        speaker.DeliverTo(listener);
        listener.Cycle(frame);
    }
    EXPECT_EQ(packets, 2 * expected.packets);
    EXPECT_GT(Likeness(SampleView(signal).subspan(3200, 1400), SampleView(voice).subspan(3200, 800)),
              expected.likeness);
    // The 800 samples beyond the voice leave room for delay. Equal energy spread over them gives
    // sqrt(4800 / 5600), about 0.93.
    EXPECT_NEAR(Rms(SampleView(signal).first(5600)) / Rms(voice), 0.9, 0.25);
}

// Packets need not match the 20 ms cycle: iLBC's 20 in 600 ms last 30 ms each, and L16's 60 last
// 10 ms, with 441 two-byte samples.
INSTANTIATE_TEST_SUITE_P(All, Codec,
                         testing::Values(CodecCase{"G.729 is not a name", 0, 160, 30, 0.99},
                                         CodecCase{"pcma", 8, 160, 30, 0.99}, CodecCase{"gsm-fr", 3, 33, 30, 0.9},
                                         CodecCase{"ilbc", 117, 50, 20, 0.8}, CodecCase{"SPEEX", 102, 62, 30, 0.8},
                                         CodecCase{"L16", 11, 882, 60, 0.97}, CodecCase{"G729", 18, 10, 60, 0.7},
                                         CodecCase{"AMRNB", 103, 33, 30, 0.7}));

TEST(Codecs, NoneReadsPastACutPayloadOrWritesPastItsRoom) {
    const CodecManager codecs;
    for (const char* name : {"PCMU", "GSM-FR", "ILBC", "SPEEX", "SPEEX/32000", "L16", "G729", "AMRNB"}) {
        const CodecParam param = PlainInfo(name).codec;
        const auto codec = codecs.AllocCodec(param);
        Bytes payload(AudioCodec::kMaxPayload);
        payload.resize(codec->encode(Voice(param.samplesPerFrame()), payload));
        ASSERT_EQ(payload.size(), codec->frameBytes()) << name;

        Signal out(param.samplesPerFrame()), tooSmall(out.size() - 1);
        EXPECT_EQ(codec->decode(payload, out), out.size()) << name;
        EXPECT_LT(codec->decode(payload, tooSmall), out.size()) << name;
        // Five bytes cut even G729's payload of 10 in half.
        EXPECT_LT(codec->decode(Bytes(payload.begin(), payload.begin() + 5), out), out.size()) << name;
    }
}

// The first steps are eight wide, 4 to 11 giving 1 and 12 giving 2, and they widen with loudness.
TEST(G711, LevelsRiseOnTheMuLawScale) {
    const std::pair<uint32_t, uint32_t> cases[] = {{3, 0},    {4, 1},     {11, 1},      {12, 2},     {107, 13},
                                                   {956, 49}, {9596, 99}, {31612, 127}, {32768, 255}};
    for (const auto& [average, level] : cases)
        EXPECT_EQ(g711::LogLevel(average), level) << average;
}

}  // namespace
}  // namespace ilumerio::test
