/*
 * Reads and writes the headers of 16-bit PCM WAV files. Parse walks the chunks up to the samples
 * and fills its result only on success; Header builds the fixed 44 bytes, which lets a recorder
 * overwrite them in place once the length is known.
 */
#include "xAudio/mediapath/ports/WaveFile.h"

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

constexpr uint32_t kFormatChunkSize = 16;
constexpr uint16_t kPcm = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr size_t kMinDataSize = 400;
constexpr uint32_t kMinClockRate = 1000;
constexpr uint32_t kMaxClockRate = 384000;

/// A chunk of odd size is followed by a pad byte, which its size leaves out.
ByteView TakeChunk(ByteReader& reader, uint32_t size) {
    const ByteView chunk = reader.Take(size);
    reader.Skip(size % 2);
    return chunk;
}

}  // namespace

AudioStatus WaveFile::Parse(ByteView file, WaveFile& wave) {
    ByteReader reader(file);
    if (file.size() <= kHeaderSize || reader.Text(4) != "RIFF") return AudioStatus::NotWave;
    reader.Skip(4);
    if (reader.Text(8) != "WAVEfmt ") return AudioStatus::NotWave;

    // A declared size below 16 is read as 16. Fields beyond those 16 bytes stay inside the chunk's
    // own reader and are ignored.
    ByteReader format(TakeChunk(reader, std::max(reader.U32Le(), kFormatChunkSize)));
    const uint16_t tag = format.U16Le();
    const uint16_t channels = format.U16Le();
    const uint32_t rate = format.U32Le();
    format.Skip(4);
    const uint16_t blockSize = format.U16Le();
    // The U16Le here reads the bits per sample, which directly follow the block size, so the reads
    // above must keep their order.
    if (tag != kPcm || format.U16Le() != kBitsPerSample || channels == 0 || blockSize != channels * 2 ||
        rate < kMinClockRate || rate > kMaxClockRate) {
        return AudioStatus::UnsupportedWave;
    }

    while (reader.Text(4) != "data") {
        TakeChunk(reader, reader.U32Le());
        // This also ends the search in a file without a data chunk, once the reader has run past
        // the end.
        if (!reader.Ok()) return AudioStatus::WaveTooShort;
    }
    const uint32_t size = reader.U32Le();
    // The samples must reach exactly to the end of the file. Chunks after them are refused, and so
    // is an unfinished recording, whose header still says 0.
    if (size != reader.Remaining()) return AudioStatus::UnsupportedWave;
    if (size < kMinDataSize) return AudioStatus::WaveTooShort;
    wave = {static_cast<int>(rate), channels, reader.Rest()};
    return AudioStatus::Ok;
}

Bytes WaveFile::Header(const PortFormat& format, std::optional<uint32_t> dataSize) {
    const auto rate = static_cast<uint32_t>(format.clockRate);
    const auto blockSize = static_cast<uint16_t>(format.channelCount * 2);
    ByteWriter writer;
    // The RIFF length leaves out its own first 8 bytes: 16000 bytes of samples give 16036.
    writer.Append("RIFF").U32Le(dataSize ? *dataSize + uint32_t{kHeaderSize} - 8 : 0).Append("WAVE");
    writer.Append("fmt ").U32Le(kFormatChunkSize).U16Le(kPcm).U16Le(static_cast<uint16_t>(format.channelCount));
    writer.U32Le(rate).U32Le(rate * blockSize).U16Le(blockSize).U16Le(kBitsPerSample);
    return writer.Append("data").U32Le(dataSize.value_or(0)).Take();
}

}  // namespace ilumerio
