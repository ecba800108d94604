#include "xVideo/recording/XcvReader.h"

#include <utility>

#include "xUtil/ByteReader.h"
#include "xVideo/codec/Bitstream.h"
#include "xVideo/recording/XcvHeader.h"

namespace ilumerio {
namespace {

using std::chrono::milliseconds;

constexpr uint8_t kGrey = 128;

/// A greater length means that the file is damaged.
constexpr size_t kMaxFrameBytes = 4 * 1024 * 1024;

}  // namespace

bool XcvReader::Open(const std::string& path, int ticksPerSecond) {
    Close();
    m_Failed = false;
    m_FrameBytes = 0;
    m_File.open(path, std::ios::binary);
    if (!Prepare(ticksPerSecond)) Close();
    return !IsDone();
}

bool XcvReader::Prepare(int ticksPerSecond) {
    const std::optional<XcvHeader> header = XcvHeader::Decode(ReadBytes(XcvHeader::kSize).value_or(Bytes()));
    if (!header) return false;
    m_DeclaredFrameBytes = header->frameBytes;
    m_Decoder.Configure({.codec = header->codec, .size = header->size});
    if (!m_Decoder.Open(VideoCodec::Role::Decoder)) return false;

    // A file that was never finished has no mean.
    auto duration = std::chrono::duration_cast<milliseconds>(header->meanFrameTime);
    if (duration.count() == 0) duration = std::chrono::duration_cast<milliseconds>(header->nominalFrameTime);
    if (duration.count() == 0) duration = kUsualFrameDuration;
    m_Ticker = FrameTicker(duration, ticksPerSecond);
    m_Format = {graph::Subtype::I420, header->size, static_cast<int>(std::chrono::seconds(1) / duration)};
    m_Picture = graph::Sample(Bytes(m_Format.PictureBytes(), kGrey));

    do {
        m_FirstFrame = ReadEncodedFrame();
    } while (m_FirstFrame && !bitstream::IsKeyFrame(header->codec, *m_FirstFrame));
    return m_FirstFrame.has_value();
}

std::optional<graph::Sample> XcvReader::ReadFrame() {
    const std::optional<graph::MediaTime> time = m_Ticker.Tick();
    if (!time || IsDone()) return std::nullopt;
    const std::optional<Bytes> frame = m_FirstFrame ? std::exchange(m_FirstFrame, std::nullopt) : ReadEncodedFrame();
    if (!frame) {
        Close();
        return std::nullopt;
    }
    m_Picture = m_Decoder.Decode(*frame).value_or(m_Picture);
    m_Picture.time = *time;
    return m_Picture;
}

void XcvReader::Close() {
    m_File = {};
    m_Decoder.Close();
}

std::optional<Bytes> XcvReader::ReadBytes(size_t count) {
    Bytes bytes(count);
    if (m_File.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count))) return bytes;
    // Only the end of the file is a short read; an error is not.
    m_Failed = m_Failed || m_File.bad();
    return std::nullopt;
}

std::optional<Bytes> XcvReader::ReadEncodedFrame() {
    const std::optional<Bytes> field = ReadBytes(sizeof(uint32_t));
    if (!field) return std::nullopt;
    const size_t length = ByteReader(*field).U32Le();
    // A finished file says how many bytes its frames hold, so a damaged length cannot pass for the end.
    m_FrameBytes += length;
    if (length > kMaxFrameBytes || (m_DeclaredFrameBytes != 0 && m_FrameBytes > m_DeclaredFrameBytes)) {
        m_Failed = true;
        return std::nullopt;
    }
    return ReadBytes(length);
}

}  // namespace ilumerio
