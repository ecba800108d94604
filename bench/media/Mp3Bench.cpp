/*
 * Times decoding one whole MP3 file held in memory, through the project's decoder and through
 * libmad called directly. The file is read once up front, while each pass on either side sets its
 * decoder up anew, so set-up counts for both.
 */
#include <mad.h>

#include "bench/Compare.h"
#include "media/sound/AudioDecoder.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"

using namespace ilumerio;

int main() {
    const auto file = std::make_shared<const std::string>(ReadFile(GetInstallFolder() + "Tones/ringing.mp3").value());
    const auto ours = [&] {
        const auto source = OpenMemoryStreamSource(file);
        // The condition does the decoding, so the body stays empty.
        for (const auto decoder = OpenMp3Decoder(*source); !decoder->Read().empty();) {
        }
    };
    const auto bare = [&] {
        mad_stream stream;
        mad_frame frame;
        mad_synth synth;
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
        mad_stream_buffer(&stream, AsBytes(*file).data(), file->size());
        while (mad_frame_decode(&frame, &stream) == 0)
            mad_synth_frame(&synth, &frame);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    };
    bench::Compare("MP3 decoding, against bare libmad", "ratio <= 1.3", ours, bare);
}
