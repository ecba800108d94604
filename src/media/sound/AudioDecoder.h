#pragma once

#include <memory>

#include "media/sound/StreamSource.h"
#include "platform/sound/QueuedOutput.h"

namespace ilumerio {

/// The numbers go to the peer, in the first byte of a stream's media information.
enum class SoundFileType : uint8_t { Wav = 2, Mp3 = 3, Unknown = 4 };

struct AudioFormatInfo {
    PcmFormat pcm;
    double duration = 0;  ///< Seconds; 0 when unknown.
    int bitRate = 0;      ///< Of an MP3, in kbit/s.
    uint64_t length = 0;  ///< Bytes of the input.
};

/// Turns a source, which must outlive it, into PCM. It belongs to one thread.
class AudioDecoder {
public:
    /// Reads as far as it takes to know the format. Null when the source is not of that type.
    static std::unique_ptr<AudioDecoder> Open(SoundFileType type, StreamSource& source);
    virtual ~AudioDecoder() = default;

    /// The next piece, valid until the next call; empty at the end.
    virtual ByteView Read() = 0;

    /// Moves to that share, 0 to 1, of the input. False when the source cannot.
    virtual bool Seek(double fraction) = 0;

    virtual AudioFormatInfo GetInfo() const = 0;

    /// Seconds.
    virtual double Position() const = 0;
};

std::unique_ptr<AudioDecoder> OpenWavDecoder(StreamSource& source);
std::unique_ptr<AudioDecoder> OpenMp3Decoder(StreamSource& source);

inline std::unique_ptr<AudioDecoder> AudioDecoder::Open(SoundFileType type, StreamSource& source) {
    if (type == SoundFileType::Wav) return OpenWavDecoder(source);
    return type == SoundFileType::Mp3 ? OpenMp3Decoder(source) : nullptr;
}

}  // namespace ilumerio
