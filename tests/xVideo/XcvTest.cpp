#include <gmock/gmock.h>

#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/xVideo/Fixtures.h"
#include "xUtil/text/Coding.h"
#include "xVideo/recording/XcvReader.h"
#include "xVideo/recording/XcvWriter.h"

namespace ilumerio::test {
namespace {

using namespace std::chrono_literals;

class XcvTest : public testing::Test {
protected:
    /// Key frames are 0 and 5.
    static std::vector<Bytes> Frames(VideoCodecType codec) {
        VideoCodec encoder;
        encoder.Configure({.codec = codec, .gop = 5});
        encoder.Open(VideoCodec::Role::Encoder);
        std::vector<Bytes> frames;
        for (int index = 0; index < 10; ++index)
            frames.push_back(ToBytes(encoder.Encode(BusyPicture(index))->Data()));
        return frames;
    }

    void Record(VideoCodecType codec, std::span<const Bytes> frames, Clock::duration gap = 40ms) {
        XcvWriter writer;
        ASSERT_TRUE(writer.Create(m_Path, codec, kQcif, 25) && writer.Start());
        for (const Bytes& frame : frames) {
            writer.WriteFrame(frame);
            Clock::Advance(gap);
        }
    }

    std::vector<graph::Sample> Play() {
        std::vector<graph::Sample> pictures;
        for (m_Reader.Open(m_Path, 1000); !m_Reader.IsDone(); ++m_Ticks)
            if (const auto picture = m_Reader.ReadFrame()) pictures.push_back(*picture);
        return pictures;
    }

    TempFolder m_Folder;
    const std::string m_Path = m_Folder.Path("call_00.xcv");
    XcvReader m_Reader;
    int m_Ticks = 0;
};

TEST_F(XcvTest, HasTheKnownLayout) {
    Record(VideoCodecType::Mpeg4, {{Bytes{1, 2, 3}, Bytes(200'000, 4)}}, 100s);
    const std::string file = *ReadFile(m_Path);
    ASSERT_EQ(file.size(), 2048U + 7 + 200'004);
    const auto hex = [&](size_t at, size_t count) { return HexEncode(AsBytes(file).subspan(at, count)); };
    EXPECT_EQ(hex(0, 24), "000800002800010102000000b000000090000000801a0600");
    EXPECT_EQ(hex(28, 16), "000000000c000000430d030000000000");
    EXPECT_EQ(hex(2048, 11), "03000000010203400d0300");

    // Divided by the count of frames, not of gaps.
    EXPECT_THAT(XcvHeader::Decode(AsBytes(file))->meanFrameTime, testing::AllOf(testing::Ge(50s), testing::Lt(75s)));
}

TEST_F(XcvTest, PlaysFromTheFirstKeyFrameAtTheMeanFrameTime) {
    for (const VideoCodecType codec : kVideoCodecs) {
        const bool allCountAsKey = codec == VideoCodecType::H263 || codec == VideoCodecType::H261;
        const std::vector<Bytes> frames = Frames(codec);
        Record(codec, std::span(frames).subspan(2));
        m_Ticks = 0;
        const std::vector<graph::Sample> pictures = Play();
        ASSERT_EQ(pictures.size(), allCountAsKey ? 8U : 5U) << VideoCodecName(codec);
        EXPECT_GE(m_Reader.FrameDuration(), 35ms);
        EXPECT_EQ(pictures[3].time, 3 * m_Reader.FrameDuration());
        EXPECT_EQ(m_Ticks, std::ssize(pictures) * m_Reader.FrameDuration().count() + 1);
    }
}

TEST_F(XcvTest, ADamagedFrameRepeatsThePictureAndAShortOneEndsThePart) {
    std::vector<Bytes> frames = Frames(VideoCodecType::H263Plus);
    frames[2].assign(30, 0xFF);
    Record(VideoCodecType::H263Plus, frames);
    std::filesystem::resize_file(m_Path, FileSizeOf(m_Path) - 1);
    const std::vector<graph::Sample> pictures = Play();
    ASSERT_EQ(pictures.size(), 9U);
    EXPECT_EQ(ToBytes(pictures[2].Data()), ToBytes(pictures[1].Data()));
    EXPECT_NE(ToBytes(pictures[8].Data()), ToBytes(pictures[7].Data()));
}

TEST_F(XcvTest, AnUnfinishedFilePlaysAtItsNominalRateAndOthersAreRefused) {
    Record(VideoCodecType::H264, Frames(VideoCodecType::H264));
    const std::string whole = *ReadFile(m_Path);
    const auto opensWithZeros = [&](size_t at, size_t count) {
        WriteFileAtomically(m_Path, std::string(whole).replace(at, count, count, '\0'));
        return m_Reader.Open(m_Path, 1000);
    };
    EXPECT_TRUE(opensWithZeros(24, 4));
    EXPECT_EQ(m_Reader.FrameDuration(), 40ms);
    EXPECT_FALSE(opensWithZeros(0, 4));
    EXPECT_FALSE(opensWithZeros(6, 1));
    EXPECT_FALSE(opensWithZeros(12, 4));
    EXPECT_FALSE(opensWithZeros(2048, whole.size() - 2048));
}

TEST_F(XcvTest, StopEndsARecordingThatGotNoFrame) {
    XcvWriter writer;
    EXPECT_FALSE(writer.Start());
    EXPECT_FALSE(writer.Create("/dev/full", VideoCodecType::H263, kQcif, 15));
    ASSERT_TRUE(writer.Create(m_Path, VideoCodecType::H263, kQcif, 15) && writer.Start());
    EXPECT_FALSE(writer.Create(m_Path, VideoCodecType::H263, kQcif, 15));
    EXPECT_TRUE(writer.Stop());
    writer.WriteFrame(Bytes(9));
    EXPECT_FALSE(writer.Stop());
    EXPECT_EQ(FileSizeOf(m_Path), 2048U);
}

}  // namespace
}  // namespace ilumerio::test
