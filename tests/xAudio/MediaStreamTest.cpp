/*
 * Drives media streams through a fake wire and checks the datagrams they send and the samples they
 * play. In most tests `Say` puts frames into one stream, the packets gather on its wire,
 * `DeliverTo` hands them to the other stream, and `Hear` takes one frame from there. Delivery
 * empties the wire, so packets are counted or decoded before it. The recording test and the
 * transport test use real loopback sockets instead, and therefore wait for what arrives.
 */
#include <gmock/gmock.h>

#include "platform/net/TcpSocket.h"
#include "tests/support/Waiting.h"
#include "tests/xAudio/Signals.h"
#include "tests/xAudio/TestStream.h"
#include "xAudio/mediapath/dsp/G711.h"
#include "xAudio/mediapath/stream/XAUdpTransport.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint8_t kCodeA = 0xA0, kCodeB = 0xB0;
// These are decoded mu-law codes, so encoding and decoding them again gives exactly the same
// value, and the tests can compare samples for equality.
const int16_t kSampleA = g711::kMuLaw.decode(kCodeA), kSampleB = g711::kMuLaw.decode(kCodeB);

// Both directions share one key, so two streams built from this can understand each other.
StreamInfo ProtectedInfo(SrtpProfile profile) {
    StreamInfo info = PlainInfo();
    // The length is given because the key contains a zero byte, at which a plain C string would
    // end.
    const Bytes key = ToBytes(std::string_view("a key with \0 in it, 30 of them", 30));
    info.protection = {.profile = profile, .rxKey = key, .txKey = key, .headerEncrypt = true};
    info.defaultMediaKey = "0123456789abcdef";
    return info;
}

TEST(MediaStream, SoundAndDigitsCrossUnderEveryProfile) {
    for (const SrtpProfile profile : {SrtpProfile::NullAuth, SrtpProfile::Sha1_80, SrtpProfile::Sha1_32}) {
        const TestStream a(ProtectedInfo(profile)), b(ProtectedInfo(profile));
        for (int frame = 0; frame < 2; ++frame) {
            a.Say(kSampleA);
            a.DeliverTo(b);
            EXPECT_THAT(b.Hear(), Each(kSampleA));
        }

        ASSERT_EQ(a.stream->SendDtmf("11#d"), AudioStatus::Ok);
        // Four digits of eleven frames each, and one frame more, which is the only speech among
        // them and the one heard below.
        a.Say(kSampleB, 4 * 11 + 1);
        // A digit takes thirteen packets, as its end is sent three times, so 4 * 13 + 1 is 53. The
        // two frames said earlier have left the wire with their delivery.
        EXPECT_EQ(a.wire->rtp.size(), 4 * 13 + 1U);
        a.DeliverTo(b);
        // The lower-case digit arrives as a capital.
        EXPECT_EQ(b.stream->GetDtmf(), "11#D");
        EXPECT_THAT(b.Hear(), Each(kSampleB));
    }
}

// RFC 4733 2.5.1: the packets of one key press share its first timestamp, the first is marked, and each of the three
// that end it has a sequence number of its own.
TEST(MediaStream, EachKeyPressKeepsOneTimestampUnderNumbersOfItsOwn) {
    const TestStream a(PlainInfo()), b(PlainInfo());
    a.Say(kSampleA, 3);
    ASSERT_EQ(a.stream->SendDtmf("55"), AudioStatus::Ok);
    a.Say(kSampleA, 2 * 11 + 1);

    struct Sent {
        uint16_t sequence;
        uint32_t timestamp;
        bool marker, event;
    };
    std::vector<Sent> sent;
    for (const Bytes& datagram : a.wire->rtp) {
        const RtpHeader header = RtpPacket::Decode(datagram).value().header;
        sent.push_back({header.sequence, header.timestamp, header.marker, header.payloadType == 101});
    }
    ASSERT_EQ(sent.size(), 3 + 2 * 13 + 1U);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].sequence, static_cast<uint16_t>(sent[0].sequence + i));

    // Eleven frames of a key press, and thirteen packets.
    const uint32_t frame = sent[1].timestamp - sent[0].timestamp;
    // Packets and time advance differently: the second press begins at packet 3 + 13 = 16, but
    // only 3 + 11 = 14 frames after the first packet.
    for (const uint32_t press : {0U, 1U}) {
        const size_t first = 3 + 13 * press;
        const uint32_t began = sent[0].timestamp + (3 + 11 * press) * frame;
        for (size_t i = first; i < first + 13; ++i) {
            EXPECT_TRUE(sent[i].event);
            EXPECT_EQ(sent[i].timestamp, began) << i;
            EXPECT_EQ(sent[i].marker, i == first) << i;
        }
    }
    EXPECT_FALSE(sent.back().event);
    // The speech after the digits continues the clock as if it had never stopped: 3 frames of
    // speech and 2 * 11 of digits make 25.
    EXPECT_EQ(sent.back().timestamp, sent[0].timestamp + 25 * frame);

    a.DeliverTo(b);
    EXPECT_EQ(b.stream->GetDtmf(), "55");
}

TEST(MediaStream, RefusesBadDigitsAndAMissingKey) {
    const TestStream a(PlainInfo());
    EXPECT_EQ(a.stream->SendDtmf("12x"), AudioStatus::BadDigit);
    // No frame is said in between, so all 31 digits are still waiting when one more is refused.
    EXPECT_EQ(a.stream->SendDtmf(std::string(31, '1')), AudioStatus::Ok);
    EXPECT_EQ(a.stream->SendDtmf("1"), AudioStatus::TooMany);

    StreamInfo info = PlainInfo();
    // Header encryption is asked for without any key, and creation must fail rather than go on
    // without it.
    info.protection.headerEncrypt = true;
    EXPECT_FALSE(MediaStream::Create(CodecManager(), info, std::make_unique<FakeTransport>()));
}

TEST(MediaStream, PlaysPayloadsOfAnyLengthFromBehindAnyHeader) {
    const TestStream b(PlainInfo());
    // Payload sizes need not match frames. These 320 bytes play as two frames, the next 240 as one
    // and a half, and the 80 of the ornate packet fill up the fourth; the fifth turn finds
    // nothing.
    b.Receive(Rtp(1, ByteWriter().Fill(160, kCodeA).Fill(160, kCodeB).View()));
    b.Receive(Rtp(2, Bytes(240, kCodeA)));
    // One contributing source, an extension of one word, and four bytes of padding.
    Bytes ornate = Rtp(3, ByteWriter().U32(9).U16(0).U16(1).U32(9).Fill(80, kCodeA).U32(4).View());
    // Sets the padding bit (0x20), the extension bit (0x10) and a contributing source count of 1.
    // The last padding byte, 4, tells how many bytes to strip.
    ornate[0] |= 0x31;
    b.Receive(ornate);
    for (const int16_t sample : {kSampleA, kSampleB, kSampleA, kSampleA, int16_t{0}})
        EXPECT_THAT(b.Hear(), Each(sample));

    // The headers take 12 + 4 + 4 + 4 = 24 bytes, so each of these cuts ends inside them or right
    // behind them, with no payload left.
    for (size_t size = 0; size <= 24; ++size)
        EXPECT_FALSE(b.Receive(Bytes(ornate.begin(), ornate.begin() + static_cast<ptrdiff_t>(size))));
    EXPECT_FALSE(b.Receive(Rtp(4, Bytes(160), 8)));
}

TEST(MediaStream, FollowsASenderThatJumpsOnlyOnceItGoesOnFromThere) {
    const TestStream b(PlainInfo());
    const auto play = [&](uint16_t sequence) {
        b.Receive(Rtp(sequence, Bytes(160, kCodeA)));
        return b.Hear().front() != 0;
    };
    std::vector<bool> heard;
    // The lone 50000 is dropped and 2 still plays after it. Of 40000, 40001 and 40002 only the
    // third is heard, as it takes three in a row to move the stream; the step from 65535 to 0 is
    // no jump.
    for (const int sequence : {65535, 0, 1, 50000, 2, 40000, 40001, 40002})
        heard.push_back(play(static_cast<uint16_t>(sequence)));
    EXPECT_THAT(heard, ElementsAre(true, true, true, false, true, false, false, true));
}

TEST(MediaStream, ConcealsOneLostFrameAndMarksTheEndOfASilence) {
    StreamInfo info = PlainInfo();
    info.codec.conceal = info.codec.detectSilence = true;
    const TestStream a(info), b(info);
    for (int i = 0; i < 5; ++i) {
        Signal tone = Sine(200, 160);
        a.stream->putFrame({FrameType::Audio, tone});
        a.DeliverTo(b);
        b.Hear();
    }
    // Nothing has been delivered for this turn, so the frame is made up from the tone. The second
    // missing turn in a row is silent.
    EXPECT_GT(Rms(b.Hear()), 2000);
    EXPECT_THAT(b.Hear(), Each(0));

    a.Say(0, 40);
    a.Say(5000, 3);
    // Of the 43 frames, numbered from 0, the first 25 are sent, though silent. Frames 25 to 40 are
    // not, the last of them being the first loud one, and frames 41 and 42 make the other two
    // packets.
    ASSERT_EQ(a.wire->rtp.size(), 25 + 2U);
    const RtpHeader before = RtpPacket::Decode(a.wire->rtp[24])->header,
                    after = RtpPacket::Decode(a.wire->rtp[25])->header;
    EXPECT_TRUE(after.marker && !before.marker);
    // The sequence number goes on without a gap, so the receiver counts no loss, while the
    // timestamp moves by 41 - 24 = 17 frames and keeps the length of the silence.
    EXPECT_EQ(after.sequence, before.sequence + 1);
    EXPECT_EQ(after.timestamp - before.timestamp, 17 * 160U);
}

TEST(MediaStream, APausedSenderOnlyKeepsADirectPathOpen) {
    StreamInfo relayed = PlainInfo();
    relayed.protection.sendPrefix = Bytes(24, 7);
    // The 101 frames last just over two seconds. `Bytes{0}` is one zero byte, not an empty array,
    // so the plain stream sends three datagrams of a single byte.
    for (const auto& [info, count] : {std::pair{PlainInfo(), 3U}, {PlainInfo("G729"), 0U}, {relayed, 0U}}) {
        const TestStream a(info);
        a.stream->Pause(StreamDirection::Both);
        a.Say(1000, 101);
        EXPECT_EQ(a.wire->rtp, std::vector<Bytes>(count, Bytes{0}));
    }
}

// Unmuting resumes both halves of a call whose far end is being heard: not a frame of it may go missing. A receiver
// that pauses forgets what it held, and what comes during the pause is not played after it.
TEST(MediaStream, OnlyAPausedReceiverForgetsWhatItHeld) {
    const TestStream b(PlainInfo());
    b.Receive(Rtp(1, Bytes(160, kCodeA)));
    b.Receive(Rtp(2, Bytes(160, kCodeB)));
    EXPECT_THAT(b.Hear(), Each(kSampleA));
    b.stream->Pause(StreamDirection::Send);
    // Resuming a receiver that was not paused must leave its buffer alone, or packet 2 would be
    // lost here.
    b.stream->Resume(StreamDirection::Both);
    EXPECT_THAT(b.Hear(), Each(kSampleB));

    b.Receive(Rtp(3, Bytes(160, kCodeA)));
    b.stream->Pause(StreamDirection::Receive);
    b.Receive(Rtp(4, Bytes(160, kCodeA)));
    EXPECT_THAT(b.Hear(), Each(0));
    b.stream->Resume(StreamDirection::Both);
    EXPECT_THAT(b.Hear(), Each(0));
    // Packet 5 plays at once: the stream does not wait for 3 and 4, which the pause discarded.
    b.Receive(Rtp(5, Bytes(160, kCodeB)));
    EXPECT_THAT(b.Hear(), Each(kSampleB));
}

// A frame that is missing is made up from the sound before it, also across a new path of the far end's, but not from
// the sound before a pause: after the hold that would be a burst of what the far end said before it.
TEST(MediaStream, MakesUpNothingFromBeforeAPause) {
    StreamInfo info = PlainInfo();
    info.codec.conceal = true;
    // With two frames to wait for, the buffer has turns without a frame even after a packet has
    // come, and those are the turns in which old sound could be made up.
    info.jitterPrefetch = 2;
    const TestStream a(info), b(info);
    const auto talk = [&] {
        for (int i = 0; i < 4; ++i) {
            Signal tone = Sine(200, 160);
            a.stream->putFrame({FrameType::Audio, tone});
            a.DeliverTo(b);
            b.Hear();
        }
    };
    talk();
    a.Say(0, 3);  // Lost.
    EXPECT_GT(Rms(b.Hear()), 2000);

    talk();
    b.wire->listener->OnSourceChanged();
    EXPECT_GT(Rms(b.Hear()), 2000);  // While the buffer fills again.

    talk();
    b.stream->Pause(StreamDirection::Receive);
    b.stream->Resume(StreamDirection::Both);
    EXPECT_THAT(b.Hear(), Each(0));  // Nothing has come since.
    b.Receive(Rtp(9000, Bytes(160, kCodeA)));
    EXPECT_THAT(b.Hear(), Each(0));  // Only the first of the two frames to wait for.
}

// A far end that holds the call gets nothing, not even what keeps a path open, whatever our own hold or mute does, and
// is still heard: it may play music to us.
TEST(MediaStream, AFarEndThatHoldsTheCallIsSentNothingButStillHeard) {
    const TestStream a(PlainInfo()), b(PlainInfo());
    a.stream->SetPeerReceives(false);
    a.stream->Pause(StreamDirection::Both);
    a.stream->Resume(StreamDirection::Both);
    // As many frames as make an ordinary paused stream send three datagrams to keep its path open.
    a.Say(1000, 101);
    EXPECT_THAT(a.wire->rtp, IsEmpty());
    b.Say(kSampleA);
    b.DeliverTo(a);
    EXPECT_THAT(a.Hear(), Each(kSampleA));

    a.wire->rtp.clear();
    a.stream->SetPeerReceives(true);
    a.Say(kSampleB, 2);
    a.DeliverTo(b);
    EXPECT_THAT(b.Hear(), Each(kSampleB));
}

TEST(MediaStream, ReportsLossOnlyOnceThePeerHasBeenHeard) {
    const TestStream a(PlainInfo());
    a.Say(1000, 60);
    EXPECT_TRUE(a.wire->rtcp.empty());
    // Numbers 65535 and 0 are missing, so two packets are lost across the wrap.
    for (const int sequence : {65532, 65533, 65534, 1, 2})
        a.Receive(Rtp(static_cast<uint16_t>(sequence), Bytes(160)));
    a.wire->listener->OnRxRtcp(ByteWriter().U16(0x80C8).U16(6).U32(5).U64(0x1122334455667788).View());
    // This one ends one byte into its timestamp, so the time from the report before it must stand.
    a.wire->listener->OnRxRtcp(Bytes{0x80, 0xC8, 0, 6, 1, 2, 3, 4, 5});
    a.Say(1000, 50);

    ASSERT_EQ(a.wire->rtcp.size(), 1U);
    ByteReader report(a.wire->rtcp[0]);
    // Skips the header, the sender's SSRC, the NTP time and the RTP timestamp: 4 + 4 + 8 + 4
    // bytes.
    report.Skip(20);
    // Braces guarantee that the reads run from left to right; as function arguments they could run
    // in any order.
    const std::array words{report.U32(), report.U32(), report.U32(), report.U32(),
                           report.U32(), report.U32(), report.U32()};
    // The report went out after 100 packets of 160 bytes. 0x10002 is sequence number 2 after one
    // wrap, and 0x33445566 is the middle 32 bits of the peer's NTP time.
    EXPECT_THAT(words, ElementsAre(100, 16000, 0, (256 / 6) << 24 | 2, 0x10002, 0, 0x33445566));
}

TEST(MediaStream, LossStepsThePeersVideoDownToSixAndCalmStepsItUp) {
    struct : VideoRateControl {
        int ConfiguredFrameRate() const override { return 30; }
        bool SetTXFrameRate(int rate) override { return rates.push_back(rate), true; }
        std::vector<int> rates;
    } video;
    CurrentVideoSender::Set(video);
    StreamInfo info = ProtectedInfo(SrtpProfile::NullAuth);
    info.rateFeedback = true;
    const TestStream a(info), b(info);
    for (int frame = 0; frame < 50 * 10 + 1; ++frame) {
        a.Say();
        // Drops one frame in each of the first six seconds; the four seconds after them are
        // without loss.
        if (frame < 50 * 6 && frame % 50 == 20) a.wire->rtp.clear();
        a.DeliverTo(b);
        b.Say();
        b.DeliverTo(a);
    }
    // The registered object is local to this test, so it is taken out before it goes out of scope.
    CurrentVideoSender::Clear(video);
    // The steps equal 30 divided by 2, 3, 4 and 5 in whole numbers. Six seconds of loss go no
    // lower than 6, and the calm ones climb back through the same values.
    EXPECT_THAT(video.rates, ElementsAre(15, 10, 7, 6, 7, 10));
}

TEST(MediaStream, ALossReportCountsAsTheStreamsOwnOnlyWhereAnyoneCouldForgeItsAudio) {
    for (const auto& [profile, counts] : {std::pair{SrtpProfile::NullAuth, true}, {SrtpProfile::Sha1_80, false}}) {
        StreamInfo info = ProtectedInfo(profile);
        info.rateFeedback = true;
        const TestStream a(info), b(info);
        b.Say();
        b.DeliverTo(a);
        a.Say(1000, 51);
        // The report is found by its size, a 12-byte header and 6 bytes. That size is the same
        // under both profiles, so it carries no authentication tag, which would add 10 bytes under
        // Sha1_80.
        const auto report = std::ranges::find(a.wire->rtp, 12 + 6U, &Bytes::size);
        ASSERT_NE(report, a.wire->rtp.end());
        EXPECT_EQ(b.Receive(*report), counts) << static_cast<int>(profile);
    }
}

Bytes NextDatagram(const UdpSocket& socket) {
    Bytes buffer(2000);
    socket.WaitReadable(kPatience);
    return ToBytes(socket.Receive(buffer).bytes);
}

/// Accepts one RTSP session, and has it send its copies to `port`.
TcpSocket AcceptRecording(const TcpListener& listener, uint16_t port) {
    listener.WaitReadable(kPatience);
    TcpSocket connection = listener.Accept();
    int sequence = 0;
    for (const std::string method : {"ANNOUNCE", "SETUP", "RECORD"}) {
        Bytes request(2000);
        connection.WaitReadable(kPatience);
        connection.Read(request);
        EXPECT_TRUE(AsText(request).starts_with(method + " rtsp://127.0.0.1:554/call-1"));
        // One reply serves all three requests; its CSeq counts up from 1 with them.
        connection.Write(AsBytes(FormatString(
            "RTSP/1.0 200 OK\r\nServer: test\r\nCSeq: %d\r\nSession: 1\r\nTransport: server_port=%d\r\n\r\n",
            ++sequence, port)));
    }
    return connection;
}

TEST(MediaStream, ARecordingServerGetsBothDirectionsAndTheSentOneEnciphered) {
    const TcpListener control = TcpListener::Listen({kLoopbackAddress, 0});
    const UdpSocket server = UdpSocket::Bind({kLoopbackAddress, 0});
    StreamInfo info = PlainInfo();
    info.protection.txKey = ToBytes("sixteen letters!");
    info.recording = {control.LocalEndpoint(), "call-1", "127.0.0.1"};
    const TestStream a(info);
    const uint16_t port = server.LocalEndpoint().port;
    // The stream opens one session for each direction. Both are told the same port, and holding
    // the sockets here keeps the sessions open for the rest of the test.
    const std::array sessions{AcceptRecording(control, port), AcceptRecording(control, port)};

    const Bytes incoming = Rtp(1, Bytes(160, kCodeB));
    std::map<size_t, Bytes> copyOfSize;
    // Sound is sent and received again until a copy of each direction has come. The two are told
    // apart by size: 172 bytes are the received packet unchanged, while the sent one is 4 bytes
    // longer.
    ASSERT_TRUE(Eventually([&] {
        a.Say(kSampleA);
        a.Receive(incoming);
        Bytes buffer(2000);
        while (const ReceivedDatagram copy = server.Receive(buffer))
            copyOfSize[copy.bytes.size()] = ToBytes(copy.bytes);
        return copyOfSize.size() == 2;
    }));
    EXPECT_EQ(copyOfSize[172], incoming);

    info = PlainInfo();
    info.protection = {.rxKey = ToBytes("sixteen letters!"), .usePerCallHeaderKey = true};
    const TestStream b(info);
    EXPECT_TRUE(b.Receive(copyOfSize[176]));
    EXPECT_THAT(b.Hear(), Each(kSampleA));
    EXPECT_THAT(b.Hear(), Each(0));
}

/// Takes "good" and nothing else.
struct Gate : MediaTransport::Listener {
    bool OnRxRtp(std::span<uint8_t> datagram) override {
        // The comma expression records the refusal for the waiting test and then yields false.
        return AsText(datagram) == "good" || (junk.Push(true), false);
    }
    void OnRxRtcp(ByteView) override {}
    void OnSourceChanged() override { ++changes; }
    Inbox<bool> junk;
    std::atomic<int> changes = 0;
};

TEST(XAUdpTransport, FollowsFiftyGoodPacketsInARowFromOneSourceUnlessFixed) {
    IoQueue queue;
    const Endpoint local{kLoopbackAddress, 4000};
    const UdpSocket old = UdpSocket::Bind({kLoopbackAddress, 5000}), moved = UdpSocket::Bind({kLoopbackAddress, 6000}),
                    stranger = UdpSocket::Bind({kLoopbackAddress, 7000}),
                    movedRtcp = UdpSocket::Bind({kLoopbackAddress, 6001});
    for (const bool fixed : {false, true}) {
        // Declared before the transport, and so destroyed after it, since the transport calls it.
        // The transport's end also frees port 4000 for the next round.
        Gate gate;
        const auto transport = XAUdpTransport::Create(queue, {"127.0.0.1", 4000, old.LocalEndpoint(), fixed});
        ASSERT_TRUE(transport);
        transport->Attach(gate);
        // The junk that ends each run shows when the run has been read.
        const auto send = [&](const UdpSocket& from, int count) {
            for (int i = 0; i < count; ++i)
                from.SendTo(AsBytes("good"), local);
            from.SendTo(AsBytes("junk"), local);
            ASSERT_TRUE(gate.junk.Next());
        };
        // Sixty refused packets from one source must not count towards a move.
        for (int i = 0; i < 60; ++i)
            send(stranger, 0);
        // One good packet from another source breaks a run, so the first two runs of 49 come to
        // nothing. Refused packets, from whichever source, do not: the third run stands at 49 and
        // the next good packet is its fiftieth.
        send(moved, 49), send(old, 1), send(moved, 49), send(stranger, 1), send(moved, 49), send(old, 0);
        EXPECT_EQ(gate.changes, 0);
        send(moved, 1);
        EXPECT_EQ(gate.changes, fixed ? 0 : 1);

        transport->SendRtp(AsBytes("pre"), AsBytes("fix"));
        EXPECT_EQ(NextDatagram(fixed ? old : moved), ToBytes("prefix"));
        if (fixed) continue;
        // After the move, RTCP goes to the port above the new RTP source, 6001 next to 6000.
        transport->SendRtcp(AsBytes("report"));
        EXPECT_EQ(NextDatagram(movedRtcp), ToBytes("report"));
    }
}

}  // namespace
}  // namespace ilumerio::test
