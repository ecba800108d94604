#pragma once

#include <memory>
#include <optional>

#include "platform/graph/Format.h"
#include "platform/graph/Sample.h"

/// The codecs of live video, between I420 pictures and frames: one in, one out, with no delay.
/// An object is used by one thread at a time.
namespace ilumerio::graph {

enum class PictureCodec { H261, H263, H263Plus, H264, Mpeg4 };

struct EncoderSettings {
    PictureCodec codec = PictureCodec::H263Plus;
    Size size;
    int frameRate = 0;
    int bitRate = 0;
    int gop = 0;
    int sliceBytes = 0;  ///< H.263+ and H.264 begin a new slice after about this many bytes; 0 for no limit.
};

struct CodecState;

class PictureEncoder {
public:
    /// Null when the codec refuses the settings.
    static std::unique_ptr<PictureEncoder> Open(const EncoderSettings& settings);

    explicit PictureEncoder(std::unique_ptr<CodecState> state);
    ~PictureEncoder();

    /// Empty when the picture has the wrong length or gave no frame.
    std::optional<Sample> Encode(std::span<const uint8_t> picture);

private:
    std::unique_ptr<CodecState> m_State;
    int64_t m_Pictures = 0;
};

class PictureDecoder {
public:
    /// Pictures of any other size will be dropped.
    static std::unique_ptr<PictureDecoder> Open(PictureCodec codec, Size size);

    explicit PictureDecoder(std::unique_ptr<CodecState> state);
    ~PictureDecoder();

    /// Empty when the frame, which may be anything, gave no picture.
    std::optional<Sample> Decode(std::span<const uint8_t> frame);

private:
    std::unique_ptr<CodecState> m_State;
};

}  // namespace ilumerio::graph
