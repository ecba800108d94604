/*
 * Exports a recorded call and checks that a .wmv appears when its parts are whole, and that
 * neither success nor a file results when one is damaged. The fixture writes the sound, two video
 * parts and a profile to a temporary folder, and keeps the encoded frames, whose sizes tell the
 * test where to damage a part.
 */
#include <gtest/gtest.h>

#include "media/RecordingExport.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "tests/xVideo/Fixtures.h"
#include "xUtil/ByteWriter.h"
#include "xVideo/codec/VideoCodec.h"
#include "xVideo/recording/XcvWriter.h"

namespace ilumerio::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRate = 8000;
constexpr int kFrames = 20;

/// Two seconds of a call: its sound, and two parts of ten pictures a second.
class RecordingExportTest : public testing::Test {
protected:
    RecordingExportTest() {
        // 2 * 8000 samples of 2 bytes are 32000 bytes, so the RIFF size below comes to 32036.
        const uint32_t soundBytes = 2 * kRate * sizeof(int16_t);
        ByteWriter wav;
        wav.Append("RIFF").U32Le(36 + soundBytes).Append("WAVEfmt ").U32Le(16).U16Le(1).U16Le(1).U32Le(kRate);
        wav.U32Le(kRate * 2).U16Le(2).U16Le(16).Append("data").U32Le(soundBytes).Fill(soundBytes, 0x10);
        WriteFileAtomically(Path(".wav"), AsText(wav.Take()));

        VideoCodec encoder;
        encoder.Configure({.codec = VideoCodecType::H263, .gop = 5});
        encoder.Open(VideoCodec::Role::Encoder);
        for (int index = 0; index < kFrames; ++index)
            m_Frames.push_back(ToBytes(encoder.Encode(BusyPicture(index))->Data()));
        for (const char* part : {"_00.xcv", "_01.xcv"}) {
            XcvWriter writer;
            writer.Create(Path(part), VideoCodecType::H263, kQcif, 10);
            writer.Start();
            for (const Bytes& frame : m_Frames) {
                writer.WriteFrame(frame);
                // Moves the test clock by one picture at 10 a second, so 20 frames span two
                // seconds.
                Clock::Advance(100ms);
            }
        }
        SaveRecordingProfile(Path(".prx"));
    }

    std::string Path(const std::string& suffix) const { return m_Folder.Path("call" + suffix); }

    bool Export() const { return ExportCallRecording({m_Folder.Path(), "call", "call", "call", "call"}); }

    TempFolder m_Folder;
    std::vector<Bytes> m_Frames;
};

TEST_F(RecordingExportTest, SucceedsOnlyWhenAllOfTheRecordingWasRead) {
    ASSERT_TRUE(Export());
    ASSERT_TRUE(FileExists(Path(".wmv")));
    // Left in place, this file would fail the last check.
    RemoveFile(Path(".wmv"));

    // The length of the part's fifth frame is damaged: what follows it cannot be found.
    std::string part = *ReadFile(Path("_01.xcv"));
    size_t fifth = XcvHeader::kSize;
    // Each frame is a 4-byte length and its data, so four steps past the header end on the fifth
    // frame's length.
    for (size_t frame = 0; frame < 4; ++frame)
        fifth += 4 + m_Frames[frame].size();
    part.replace(fifth, 4, AsText(ByteWriter().U32Le(5'000'000).Take()));
    WriteFileAtomically(Path("_01.xcv"), part);
    EXPECT_FALSE(Export());
    EXPECT_FALSE(FileExists(Path(".wmv")));
}

}  // namespace
}  // namespace ilumerio::test
