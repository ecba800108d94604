/*
 * Checks SDP in both directions: the text built for offers, answers, holds and resumes, and what
 * is read out of a peer's text. Sdp puts the session lines in front of media lines made from
 * shared constants, and whole descriptions are compared, so a change in line order, spacing or
 * line ends fails a test. Account gives the codec lists, VideoCall the chosen codecs and ports,
 * kFormats the video formats on offer. In the dial-out test the steps build on each other, as the
 * version grows with the same SipCall.
 */
#include <gmock/gmock.h>

#include "tests/xSip/message/Samples.h"
#include "xSip/message/sdp/Codec.h"
#include "xSip/message/sdp/MediaDirection.h"
#include "xSip/message/sdp/SdpBodies.h"

namespace ilumerio {
namespace {

using namespace sample;
using enum VideoSize;

// The H261 entry has no match in the codec lists "H263 H264" used here, so it must never show up
// in an offer or be chosen.
const VideoFormats kFormats = {
    {Qcif, 30, "H263"}, {Cif, 10, "H263"}, {Cif, 15, "H264"}, {Qcif, 15, "H264"}, {Cif, 30, "H261"}};
const std::string kEvents = "a=rtpmap:101 telephone-event/8000\na=fmtp:101 0-15\n";
// Starts at the payload list, not at "m=audio", so that a test can put either RTP/AVP or RTP/SAVP
// in front of it.
const std::string kAllAudio = " 0 8 101\na=rtpmap:0 PCMU/8000\na=rtpmap:8 PCMA/8000\n" + kEvents;
// What is written once a codec is settled: AudioCall uses PCMA, so payload 8 stays, 0 goes, and
// the telephone events remain.
const std::string kOwnAudio = "m=audio 4000 RTP/AVP 8 101\na=rtpmap:8 PCMA/8000\n" + kEvents;

/// The `version`th description of one call.
std::string Sdp(const std::string& kind, const std::string& media, const std::string& address = "10.0.0.5",
                int version = 0) {
    return Crlf("v=0\no=- 0 " + std::to_string(version) + " IN IP4 10.0.0.5\ns=xelvar-" + kind + "-session\nc=IN IP4 " +
                address + "\nt=0 0\n" + media);
}

SipCall VideoCall() {
    SipCall call = AudioCall();
    // These values come out in an answer as "CIF=3": H.263 states a picture interval in units of
    // 1/30 second, and 30 / 10 frames is 3.
    call.video = {.MediaValid = true, .CodecId = CodecId::H263, .LocalPort = 4002, .Resolution = 2, .FrameRate = 10};
    return call;
}

TEST(Codec, ALoneNameIsTheFirstAndTheEmptyNameIsInNoList) {
    const Codec lone("PCMU", "MP4V-ES");
    EXPECT_EQ(lone.FirstAudioCodecId(), CodecId::Pcmu);
    EXPECT_EQ(lone.FirstVideoCodecId(), CodecId::Mpeg4);
    EXPECT_FALSE(lone.HasAudioCodec(""));
    EXPECT_FALSE(lone.HasVideoCodec(""));
    // The doubled and the trailing space make no empty entry, which would otherwise add a payload
    // for a codec without a name.
    EXPECT_EQ(Codec("PCMU  PCMA ", "").AllAudioLines().payloads, "0 8");
    // L16 is not a known name, and it is not skipped in favour of PCMU: it takes the first place
    // as G.729.
    EXPECT_EQ(Codec("L16 PCMU", "").FirstAudioCodecId(), CodecId::G729);

    // A codec's own lines come from its first name in the list; a name we do not know stands for G.729.
    const Codec spaced("  PCMA  FOO PCMU G729 ", "");
    EXPECT_EQ(spaced.AudioLinesFor(CodecId::Pcmu).payloads, "0");
    EXPECT_EQ(spaced.AudioLinesFor(CodecId::Pcmu).rtpmap, "a=rtpmap:0 PCMU/8000\r\n");
    // Both FOO and G729 stand for payload 18. FOO comes first in the list, so its name is the one
    // in the rtpmap line.
    EXPECT_EQ(spaced.AudioLinesFor(CodecId::G729).rtpmap, "a=rtpmap:18 FOO/8000\r\n");
    EXPECT_EQ(spaced.AudioLinesFor(CodecId::Gsm).payloads, "");
    // One payload per name in list order, repeats included: PCMA 8, FOO 18, PCMU 0, G729 18.
    EXPECT_EQ(spaced.AllAudioLines().payloads, "8 18 0 18");
}

TEST(SdpBodies, OfferAndAnswerWithVideo) {
    SipCall call = VideoCall();
    call.conferenceAttributes = "a=parties:1\r\n";
    call.autoEngage = true;
    // An offer lists every configured codec. The H263 line comes from kFormats: Cif at 10 frames
    // gives 30 / 10 = 3, Qcif at 30 gives 30 / 30 = 1. For H264 the largest picture is Cif, 22 x
    // 18 = 396 macroblocks, and 396 x 15 frames gives max-mbps=5940. The conference and autoengage
    // lines belong to the offer; the answer below leaves them out for the same call.
    EXPECT_EQ(BuildOfferSdp(Account(), call, kFormats),
              Sdp("audiovideo", "m=audio 4000 RTP/AVP" + kAllAudio +
                                    "a=sendrecv\nm=video 4002 RTP/AVP 34 100\na=rtpmap:34 H263/90000\n"
                                    "a=rtpmap:100 H264/90000\n"
                                    "a=fmtp:100 profile-level-id=42800D;max-mbps=5940;max-fs=396;max-smbps=5940\n"
                                    "a=fmtp:34 CIF=3 QCIF=1 \na=parties:1\na=sendrecv\na=autoengage\n"));
    // The answer names just the codec the call has settled on, with the call's own size and rate,
    // and carries version 1 where the offer had 0.
    EXPECT_EQ(
        BuildSessionAnswerSdp(Account(), call),
        Sdp("audiovideo",
            kOwnAudio + "a=sendrecv\nm=video 4002 RTP/AVP 34\na=rtpmap:34 H263/90000\na=fmtp:34 CIF=3\na=sendrecv\n",
            "10.0.0.5", 1));
}

TEST(SdpBodies, Changes) {
    EXPECT_EQ(BuildHoldSdp(Account(), VideoCall()), Sdp("audio", kOwnAudio + "a=sendonly\n", "0.0.0.0"));
    EXPECT_EQ(BuildResumeSdp(Account(), VideoCall()), Sdp("audio", kOwnAudio + "a=sendrecv\n"));
    // A refused medium keeps its m= line, since SDP matches media by position. Port 0 switches it
    // off, and its payload list is the configured one, 34 100, not just the call's codec.
    EXPECT_EQ(BuildSdpWithoutVideo(Account(), VideoCall()),
              Sdp("audiovideo", kOwnAudio + "a=sendrecv\nm=video 0 RTP/AVP 34 100\na=inactive\n"));
}

// Through the dial-out account a hold keeps every medium and the address, and says which way the media go.
TEST(SdpBodies, ADialOutCallCountsItsDescriptionsAndHoldsWithAllItsMedia) {
    SipCall call = VideoCall();
    call.useDialoutConfig = true;
    const std::string video = "m=video 4002 RTP/AVP 34\na=rtpmap:34 H263/90000\na=fmtp:34 CIF=3\n";
    // Both media get the same direction, each in a line of its own at the end of its section.
    const auto media = [&](const std::string& direction) {
        return kOwnAudio + "a=" + direction + "\n" + video + "a=" + direction + "\n";
    };
    const auto version = [&](int number, const std::string& direction) {
        return Sdp("audiovideo", media(direction), "10.0.0.5", number);
    };
    // Account() is new for each build, so `call` is what the builds have in common, and the order
    // of the expectations matters: each version number depends on the descriptions built before
    // it.
    EXPECT_EQ(BuildSessionAnswerSdp(Account(), call), version(0, "sendrecv"));
    EXPECT_EQ(BuildSessionAnswerSdp(Account(), call), version(0, "sendrecv")) << "the same again is no new one";
    EXPECT_EQ(BuildHoldSdp(Account(), call), version(1, "sendonly"));
    EXPECT_EQ(BuildHoldSdp(Account(), call), version(1, "sendonly"));
    // The text is that of version 0 again, but the number still goes up: a description is compared
    // with the one just before it, not with older ones.
    EXPECT_EQ(BuildResumeSdp(Account(), call), version(2, "sendrecv"));
    EXPECT_EQ(BuildSessionAnswerSdp(Account(), call, MediaDirection::ReceiveOnly), version(3, "recvonly"));

    // A far end that holds us is held in turn with nothing flowing.
    call.peerReceives = false;
    EXPECT_EQ(BuildHoldSdp(Account(), call), version(4, "inactive"));
}

TEST(SdpBodies, AnOcsServerGetsSrtp) {
    SipCall call = VideoCall();
    // Different keys for the two media show below that each section carries its own: inline:a for
    // audio, inline:v for video.
    call.audio.LocalCrypto = {true, "SUITE", "a"};
    call.video.LocalCrypto = {true, "SUITE", "v"};
    // With SRTP the profile becomes RTP/SAVP in both m= lines, and each section ends with its
    // crypto line and the demand for encryption. Sizes are told in an x-caps line instead of fmtp,
    // under the H263 payload 34.
    EXPECT_EQ(BuildOfferSdp(Account("ann", "OCS"), call, kFormats),
              Sdp("audiovideo", "m=audio 4000 RTP/SAVP" + kAllAudio +
                                    "a=sendrecv\na=crypto:2 SUITE inline:a|2^31|1:1\na=encryption:required\n"
                                    "m=video 4002 RTP/SAVP 34 100\na=rtpmap:34 H263/90000\na=rtpmap:100 H264/90000\n"
                                    "a=x-caps:34 8455:352:288:15.0:250000:1;12551:176:144:15.0:180000:1\n"
                                    "a=sendrecv\na=crypto:2 SUITE inline:v|2^31|1:1\na=encryption:required\n"));
}

TEST(SdpBodies, Collaboration) {
    SipCall call = AudioCall();
    // The line break in the file name is there on purpose: written as it is, "m=x" would start a
    // media section of its own. The size is the largest that an int32 can hold.
    call.collab = {.MediaValid = true,
                   .CodecId = CodecId::AppShare,
                   .LocalAddress = "10.0.0.5",
                   .LocalPort = 4004,
                   .Mode = ShareMode::FullControl,
                   .FileName = "a\r\nm=x",
                   .FileSize = INT32_MAX,
                   .DesktopShare = true};
    // Collaboration comes before audio and gives the session its name. For app sharing the control
    // and share lines are written, while the file name and size, though set, are not.
    EXPECT_EQ(BuildOfferSdp(Account(), call, {}),
              Sdp("collaboration",
                  "m=collaboration 4004 RTP/AVP 121\na=rtpmap:121 APPSH/14400\na=sendrecv\n"
                  "a=control:full\na=share:desktop\nm=audio 4000 RTP/AVP" +
                      kAllAudio + "a=sendrecv\n"));
    call.audio.MediaValid = false;
    call.collab.CodecId = CodecId::FileTransfer;
    // For a file transfer the file lines replace those of sharing. CR and LF are taken out of the
    // name, so "a\r\nm=x" becomes "am=x" on one line. As audio is no longer valid, it has no
    // section at all.
    EXPECT_EQ(BuildSessionAnswerSdp(Account(), call),
              Sdp("collaboration",
                  "m=collaboration 4004 RTP/AVP 122\na=rtpmap:122 FTRAN/14400\na=sendrecv\n"
                  "a=file:am=x\na=bytes:2147483647\n",
                  "10.0.0.5", 1));
}

TEST(MediaDirection, APeersAskingIsReadAndAnswered) {
    using enum MediaDirection;
    const std::string session = "v=0\no=- 1 1 IN IP4 10.0.0.9\ns=-\n";
    const std::string audio = "m=audio 6000 RTP/AVP 0\n";
    const std::string here = "c=IN IP4 10.0.0.9\n", nowhere = "c=IN IP4 0.0.0.0\n";
    const struct {
        std::string sdp;
        MediaDirection asked, answer;
    } cases[] = {
        {session + here + audio, SendReceive, SendReceive},
        {session + here + audio + "a=sendonly\n", SendOnly, ReceiveOnly},
        {session + here + audio + "a=recvonly\n", ReceiveOnly, SendOnly},
        {session + here + audio + "a=inactive\n", Inactive, Inactive},
        {session + here + "a=sendonly\n" + audio, SendOnly, ReceiveOnly},
        {session + here + "a=inactive\n" + audio + "a=sendrecv\n", SendReceive, SendReceive},
        {session + nowhere + audio, SendOnly, ReceiveOnly},
        {session + nowhere + audio + here, SendReceive, SendReceive},
        {session + here + audio + nowhere + "a=recvonly\n", Inactive, Inactive},
        {session + here + "m=audio 0 RTP/AVP 0\n", Inactive, Inactive},
        {session + here + audio + "m=video 6002 RTP/AVP 34\na=sendonly\n", SendReceive, SendReceive},
        {session + here + "m=video 6002 RTP/AVP 34\na=sendonly\n", SendReceive, SendReceive},
        {Crlf(session + here + audio + "a=sendonly\n"), SendOnly, ReceiveOnly},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(AudioDirectionOf(test.sdp), test.asked) << test.sdp;
        EXPECT_EQ(AnswerTo(test.asked), test.answer) << test.sdp;
    }

    // What we do not do ourselves is not answered either.
    EXPECT_EQ(AnswerTo(SendReceive, SendOnly), SendOnly);
    // The peer only sends, which calls for receiving, but our side allows sending alone. The two
    // have nothing in common, so the result is inactive.
    EXPECT_EQ(AnswerTo(SendOnly, SendOnly), Inactive);
    // Each direction line is rewritten, not just the first, and the m= line between them stays as
    // it is.
    EXPECT_EQ(WithDirection(Crlf("a=sendrecv\nm=video 0\na=sendrecv\n"), Inactive),
              Crlf("a=inactive\nm=video 0\na=inactive\n"));
}

TEST(VideoNegotiation, ChoosesTheLargestFormatThatBothHave) {
    const std::string h263 = "34\na=rtpmap:34 h263/90000\n";
    // Left open after "a=fmtp:96 " so that each case can supply its own parameters.
    const std::string h264 = "96\na=rtpmap:96 H264/90000\na=fmtp:96 ";
    // The rate is the lower of the two sides: the peer's CIF=2 means 30 / 2 = 15 frames, ours is
    // 10, so 10 is chosen; QCIF=3 means 10 against our 30, so 10 again. Fractions are cut, 7.5 to
    // 7, but the rate never falls below 1, as 0.5 and CIF=-2 show. Without a usable size H263
    // falls back to Qcif at 1 frame. The payload type is the peer's number, which must match
    // whole: 3 is not the start of 34.
    const struct {
        std::string media;
        VideoFormat format;
        int payloadType;
    } cases[] = {
        {h263 + "a=fmtp:34 QCIF=1;CIF=2\n", {Cif, 10, "H263"}, 34},
        {h263 + "a=fmtp:34 QCIF=3 4QSIF=1\n", {Qcif, 10, "H263"}, 34},
        {h263 + "a=fmtp:34 MaxBR=3000\n", {Qcif, 1, "H263"}, 34},
        {h263 + "a=fmtp:34 CIF=-2\n", {Cif, 1, "H263"}, 34},
        {h263 + "a=x-caps:34 1:176:144:15.0:1:1;2:352:288:7.5:1:1\n", {Cif, 7, "H263"}, 34},
        {h263 + "a=x-caps:34 2:352:288:0.5:1:1\n", {Cif, 1, "H263"}, 34},
        {"3 " + h263 + "a=rtpmap:3 H264/90000\n", {Cif, 15, "H264"}, 3},
        {h264 + "profile-level-id=42800C;max-mbps=9000;max-fs=400;sar=13\n", {Qcif, 15, "H264"}, 96},
        {h264 + "profile-level-id=4D400C;max-mbps=9000;max-fs=400;sar=13\n", {Cif, 15, "H264"}, 96},
        {"96 " + h263 + "a=rtpmap:96 H264/90000\na=fmtp:34 QCIF=1\n", {Qcif, 30, "H263"}, 34},
        {"31 5\na=rtpmap:31 H261/90000\na=fmtp:31 CIF=1\n", {}, 0},
    };
    const Codec codec("PCMU", "H263 H264", kFormats);
    for (const auto& [media, format, payloadType] : cases) {
        // No common codec gives an empty result, turned here into a default VideoChoice so that
        // the last case can expect {} and 0.
        const VideoChoice choice =
            codec.VideoCodecNegotiation(Crlf("m=video 9 RTP/AVP " + media)).value_or(VideoChoice{});
        EXPECT_EQ(choice.format, format) << media;
        EXPECT_EQ(choice.peerPayloadType, payloadType) << media;
    }
}

}  // namespace
}  // namespace ilumerio
